#include "forgetful_disk.h"

#include <cerrno>
#include <set>
#include <utility>

#include "fake_disk.h"

namespace pairconv::crash {

// One of the disks a run makes, working in one directory of the volume.
class ForgetfulDisk : public testing::DiskOfErrnoValues {
 public:
  ForgetfulDisk(Volume& volume, std::string directory)
      : volume_(volume), directory_(std::move(directory)) {}

  SysError enter_directory(const std::string& dir) override {
    const std::lock_guard<std::mutex> hold(volume_.mutex_);
    if (!volume_.live_.contains(dir)) {
      return ENOENT;
    }
    directory_ = dir;
    return 0;
  }
  DirectoryClaim claim_directory() override { return {}; }
  SysError list_directory(const std::function<void(std::string_view)>& visit) override {
    // Visited without the lock: a visit may look a file up.
    std::vector<std::string> names;
    {
      const std::lock_guard<std::mutex> hold(volume_.mutex_);
      for (const auto& entry : here().names) {
        names.push_back(entry.first);
      }
    }
    for (const std::string& name : names) {
      visit(name);
    }
    return 0;
  }
  SysError identify(const char* path, FileIdentity& identity) override {
    const std::lock_guard<std::mutex> hold(volume_.mutex_);
    const Volume::Directory& directory = here();
    if (std::string_view(path) == ".") {
      // Directories and files are numbered apart.
      identity = {directory.device, (std::uint64_t{1} << 63) | directory.number};
      return 0;
    }
    const auto found = directory.names.find(path);
    if (found == directory.names.end()) {
      return ENOENT;
    }
    identity = {directory.device, found->second};
    return 0;
  }
  SysError read_file_start(const char* path, std::size_t max_bytes,
                           std::string& contents) override {
    const std::lock_guard<std::mutex> hold(volume_.mutex_);
    const auto found = here().names.find(path);
    if (found == here().names.end()) {
      return ENOENT;
    }
    contents = volume_.live_files_.at(found->second).substr(0, max_bytes);
    return 0;
  }
  SysError rename_no_replace(const char* from, const char* to) override {
    const std::lock_guard<std::mutex> hold(volume_.mutex_);
    if (!here().names.contains(from)) {
      return ENOENT;
    }
    if (here().names.contains(to)) {
      return EEXIST;
    }
    volume_.record(change(Step::Kind::kRename, from, to));
    return 0;
  }
  SysError remove_file(const char* path) override {
    const std::lock_guard<std::mutex> hold(volume_.mutex_);
    if (!here().names.contains(path)) {
      return ENOENT;
    }
    volume_.record(change(Step::Kind::kRemove, path));
    return 0;
  }
  // As the real disk does it: a new temporary file, its data, and a rename
  // over the file replaced, with nothing synced.
  ReplaceResult replace_file(const char* path, std::string_view contents) override {
    const std::lock_guard<std::mutex> hold(volume_.mutex_);
    write_through_temporary(path, contents, true);
    return {};
  }
  // The same, but the rename replaces nothing.
  SysError write_new_file(const char* path, std::string_view contents) override {
    const std::lock_guard<std::mutex> hold(volume_.mutex_);
    if (here().names.contains(path)) {
      return EEXIST;
    }
    write_through_temporary(path, contents, false);
    return 0;
  }
  SysError sync_filesystem() override {
    const std::lock_guard<std::mutex> hold(volume_.mutex_);
    if (volume_.fail_syncs_) {
      return EIO;
    }
    if (!volume_.ignore_syncs_) {
      volume_.record(change(Step::Kind::kSync));
    }
    return 0;
  }

 private:
  // Call with the mutex held. Throws std::out_of_range when the directory is not on the volume, as
  // for a disk from new_disk that has not entered one.
  Volume::Directory& here() { return volume_.live_.at(directory_); }

  void write_through_temporary(const char* path, std::string_view contents, bool over) {
    std::string temporary;
    for (int attempt = 0; temporary.empty() || here().names.contains(temporary); ++attempt) {
      temporary = std::string(path) + ".tmp.4242." + std::to_string(attempt);
    }
    Step create = change(Step::Kind::kCreate, temporary);
    create.file = volume_.next_file_++;
    Step write = change(Step::Kind::kWrite, temporary);
    write.file = create.file;
    write.data = contents;
    Step rename = change(Step::Kind::kRename, temporary, path);
    rename.over = over;
    volume_.record(std::move(create));
    volume_.record(std::move(write));
    volume_.record(std::move(rename));
  }

  Step change(Step::Kind kind, std::string name = {}, std::string to = {}) {
    Step step;
    step.kind = kind;
    step.directory = directory_;
    step.device = here().device;
    step.name = std::move(name);
    step.to = std::move(to);
    return step;
  }

  Volume& volume_;
  std::string directory_;
};

namespace {

std::string escaped(const std::string& data) {
  std::string text = "\"";
  for (const char c : data) {
    text += c == '\n' ? std::string("\\n") : std::string(1, c);
  }
  return text + "\"";
}

}  // namespace

std::string describe(const Step& step) {
  const std::string here = step.directory + "/";
  switch (step.kind) {
    case Step::Kind::kCreate:
      return "create " + here + step.name;
    case Step::Kind::kWrite:
      return "write " + escaped(step.data) + " to " + here + step.name;
    case Step::Kind::kRename:
      return "rename " + here + step.name + (step.over ? " over " : " to ") + here + step.to;
    case Step::Kind::kRemove:
      return "remove " + here + step.name;
    case Step::Kind::kSync:
      return "sync the filesystem of " + step.directory + " (device " +
             std::to_string(step.device) + ")";
  }
  return {};
}

std::string describe(const Layout& layout) {
  std::string text;
  for (const auto& [directory, tree] : layout) {
    text += "  " + directory + ":";
    for (const auto& [name, data] : tree) {
      text += " " + name + "=" + escaped(data);
    }
    text += "\n";
  }
  return text;
}

Volume::Volume(const Layout& start, const std::map<std::string, std::uint64_t>& devices) {
  for (const auto& [name, tree] : start) {
    Directory& directory = start_[name];
    const auto device = devices.find(name);
    directory.device = device != devices.end() ? device->second : 1;
    // The entry was inserted just above, so the size already includes it and numbering starts at
    // 1.
    directory.number = start_.size();
    for (const auto& [file_name, data] : tree) {
      directory.names[file_name] = next_file_;
      start_files_[next_file_++] = data;
    }
  }
  // From here only the live copies change; the starting ones must stay as they are, since every
  // replay begins from them.
  live_ = start_;
  live_files_ = start_files_;
}

std::unique_ptr<Disk> Volume::disk_in(const std::string& directory) {
  return std::make_unique<ForgetfulDisk>(*this, directory);
}

// The function and the disks it makes point back to this volume, which must outlive them.
std::function<std::unique_ptr<Disk>()> Volume::new_disk() {
  return [this] { return std::make_unique<ForgetfulDisk>(*this, std::string()); };
}

Layout Volume::now() const {
  const std::lock_guard<std::mutex> hold(mutex_);
  Layout layout;
  for (const auto& [name, directory] : live_) {
    Tree& tree = layout[name];
    for (const auto& [file_name, file] : directory.names) {
      tree[file_name] = live_files_.at(file);
    }
  }
  return layout;
}

std::vector<Step> Volume::log() const {
  const std::lock_guard<std::mutex> hold(mutex_);
  return log_;
}

void Volume::record(Step step) {
  if (step.kind != Step::Kind::kSync) {
    apply(step, live_.at(step.directory).names, live_files_);
  }
  log_.push_back(std::move(step));
  if (on_change_) {
    on_change_(log_.back());
  }
}

void Volume::apply(const Step& step, std::map<std::string, std::uint64_t>& names, Files& files) {
  switch (step.kind) {
    case Step::Kind::kCreate:
      names[step.name] = step.file;
      files[step.file] = "";
      break;
    case Step::Kind::kWrite:
      files[step.file] = step.data;
      break;
    case Step::Kind::kRename: {
      const std::uint64_t file = names.at(step.name);
      // Only the name moves. A file that was replaced or removed keeps its data in the map, where
      // no name leads to it.
      names.erase(step.name);
      names[step.to] = file;
      break;
    }
    case Step::Kind::kRemove:
      names.erase(step.name);
      break;
    case Step::Kind::kSync:
      break;
  }
}

std::vector<Tree> Volume::states_of(const std::string& name, std::size_t cut) const {
  const Directory& start = start_.at(name);
  // The steps before the last sync of this directory's filesystem are all
  // on the disk; of those since, its changes survive as any prefix.
  std::size_t durable = 0;
  // With a rename, a sync of this device and another rename, a cut of 3 gives durable 2: the first
  // rename is certain, the second may be lost. A cut of 1 comes before the sync, so even the first
  // is in doubt.
  for (std::size_t index = 0; index < cut; ++index) {
    if (log_[index].kind == Step::Kind::kSync && log_[index].device == start.device) {
      durable = index + 1;
    }
  }
  std::map<std::string, std::uint64_t> names = start.names;
  Files files = start_files_;
  std::vector<const Step*> changes;
  std::map<std::uint64_t, std::string> written;  // data not yet synced, by file
  for (std::size_t index = 0; index < cut; ++index) {
    const Step& step = log_[index];
    if (step.kind == Step::Kind::kSync || step.directory != name) {
      continue;
    }
    if (index < durable) {
      apply(step, names, files);
    } else if (step.kind == Step::Kind::kWrite) {
      // Kept out of the ordered changes because data may reach the disk later than the rename that
      // follows it. Until synced, the file holds what it had at the last sync, or is empty if
      // created since.
      written[step.file] = step.data;
    } else {
      changes.push_back(&step);
    }
  }
  // A set, because different prefixes can give the same tree: renaming x to y and back ends where
  // it began. count_states relies on each state being listed once.
  std::set<Tree> states;
  // Two pending changes give three prefixes: none, the first, both. Keeping none is always tried,
  // so the result is never empty.
  for (std::size_t kept = 0; kept <= changes.size(); ++kept) {
    std::map<std::string, std::uint64_t> kept_names = names;
    Files kept_files = files;
    for (std::size_t index = 0; index < kept; ++index) {
      apply(*changes[index], kept_names, kept_files);
    }
    Tree tree;
    std::vector<std::pair<std::string, const std::string*>> doubtful;
    for (const auto& [file_name, file] : kept_names) {
      tree[file_name] = kept_files.at(file);
      if (const auto data = written.find(file); data != written.end()) {
        doubtful.emplace_back(file_name, &data->second);
      }
    }
    // Each file whose data is not synced holds it, or nothing.
    for (std::size_t held = 0; held < (std::size_t{1} << doubtful.size()); ++held) {
      // Bit number index of held decides for one file. Two doubtful files give four combinations;
      // with none, the single pass inserts the tree unchanged.
      for (std::size_t index = 0; index < doubtful.size(); ++index) {
        tree[doubtful[index].first] = ((held >> index) & 1) != 0 ? *doubtful[index].second : "";
      }
      states.insert(tree);
    }
  }
  return {states.begin(), states.end()};
}

std::size_t Volume::count_states(std::size_t cut) const {
  const std::lock_guard<std::mutex> hold(mutex_);
  // Directories vary independently, so their counts multiply: six states of one and two of another
  // make twelve. An empty volume has one state, the empty layout.
  std::size_t count = 1;
  for (const auto& entry : start_) {
    count *= states_of(entry.first, cut).size();
  }
  return count;
}

void Volume::each_state(std::size_t cut, const std::function<void(const Layout&)>& visit) const {
  std::vector<std::pair<std::string, std::vector<Tree>>> choices;
  {
    // The lock covers only the gathering of states, so visit may call back into the volume.
    const std::lock_guard<std::mutex> hold(mutex_);
    for (const auto& entry : start_) {
      choices.emplace_back(entry.first, states_of(entry.first, cut));
    }
  }
  // Every directory's states with every other's: the directories are
  // written back to the disk independently.
  std::vector<std::size_t> chosen(choices.size(), 0);
  for (;;) {
    Layout layout;
    for (std::size_t index = 0; index < choices.size(); ++index) {
      layout[choices[index].first] = choices[index].second[chosen[index]];
    }
    visit(layout);
    std::size_t index = 0;
    // Counts like an odometer: a directory that runs out of states returns to its first and
    // carries to the next. Sizes 2 and 3 give (0,0), (1,0), (0,1) and so on, six visits in all; a
    // carry past the last directory ends the loop.
    while (index < choices.size() && ++chosen[index] == choices[index].second.size()) {
      chosen[index++] = 0;
    }
    if (index == choices.size()) {
      return;
    }
  }
}

}  // namespace pairconv::crash
