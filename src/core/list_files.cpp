#include "list_files.h"

#include <utility>

namespace pairconv {

ListPlace place_of(const std::string& path, const Conventions& conventions) {
  const std::size_t cut =
      path.find_last_of(conventions.shells == ShellFamily::kWindows ? "/\\:" : "/");
  if (cut == std::string::npos) {
    return {".", path};
  }
  return {path.substr(0, cut + 1), path.substr(cut + 1)};
}

std::string ListWriter::replace(const std::string& path, std::string_view contents,
                                bool before_the_run) {
  const ListPlace place = place_of(path, conventions_);
  const std::unique_ptr<Disk> disk = new_disk_();
  if (const SysError error = disk->enter_directory(place.directory); error != 0) {
    return disk->describe_error(error);
  }
  if (!disk->names_a_regular_file_or_nothing(place.name.c_str())) {
    if (before_the_run) {
      return "";
    }
    const SysError error = disk->write_into(place.name.c_str(), contents);
    return error != 0 ? disk->describe_error(error) : "";
  }
  if (const ReplaceResult result = disk->replace_file(place.name.c_str(), contents);
      result.error != 0) {
    return disk->describe_error(result.error);
  }
  changed_.note(*disk, place.directory);
  return "";
}

std::string ListWriter::write_new(const std::vector<std::string>& directories,
                                  std::string_view stem, std::string_view contents,
                                  std::string& path) {
  // As many as a directory shared by many runs may need, and no more.
  constexpr int kMostNumbers = 1000;
  std::string first_reason;
  for (const std::string& directory : directories) {
    const std::unique_ptr<Disk> disk = new_disk_();
    const std::string entered = directory.empty() ? "." : directory;
    SysError error = disk->enter_directory(entered);
    for (int number = 1; error == 0 && number <= kMostNumbers; ++number) {
      const std::string name = std::string(stem) + "." + std::to_string(number);
      error = disk->write_new_file(name.c_str(), contents);
      if (error == 0) {
        changed_.note(*disk, entered);
        path = directory + name;
        return "";
      }
      if (disk->is_already_exists(error) && number < kMostNumbers) {
        error = 0;  // taken: the next number
      }
    }
    if (first_reason.empty()) {
      first_reason = disk->describe_error(error);
    }
  }
  return first_reason;
}

}  // namespace pairconv
