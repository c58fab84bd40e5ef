#include "file_contents.h"

namespace pairconv {

SysError create_temporary_beside(std::string_view path, unsigned long process_id,
                                 const std::function<SysError(const std::string& name)>& create,
                                 bool (*taken)(SysError error), std::string& name) {
  constexpr int kLastAttempt = 100;
  const std::string stem = std::string(path) + ".tmp." + std::to_string(process_id) + ".";
  for (int attempt = 0;; ++attempt) {
    name = stem + std::to_string(attempt);
    const SysError error = create(name);
    // Numbering starts at 0, so up to 101 names are tried; then the last taken error is returned.
    if (error == 0 || !taken(error) || attempt >= kLastAttempt) {
      return error;
    }
  }
}

SysError read_up_to(
    std::size_t max_bytes, std::string& contents,
    const std::function<SysError(char* buffer, std::size_t size, std::size_t& got)>& read_some) {
  contents.assign(max_bytes, '\0');
  std::size_t filled = 0;
  SysError error = 0;
  // A read may give less than asked: with max_bytes 10 and reads of 4, 4 and 0, contents ends with
  // 8 bytes.
  while (filled < contents.size()) {
    std::size_t got = 0;
    error = read_some(contents.data() + filled, contents.size() - filled, got);
    if (error != 0 || got == 0) {
      break;
    }
    filled += got;
  }
  // Cuts the unused zero bytes; after an error, what was read before it stays.
  contents.resize(filled);
  return error;
}

}  // namespace pairconv
