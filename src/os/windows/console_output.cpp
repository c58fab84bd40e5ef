// Console output on Windows. A console shows narrow text in its own code
// page, which garbles UTF-8 for any name outside ASCII, so text for a
// console goes to it as UTF-16 through WriteConsoleW. Files and pipes get
// the UTF-8 bytes as they are.
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>

#include "console_output.h"
#include "utf16.h"

namespace pairconv {

namespace {

// The console behind `stream`, or nullptr when it is a file, a pipe or the
// null device.
HANDLE console_of(std::FILE* stream) {
  const int fd = ::_fileno(stream);
  if (fd < 0) {
    return nullptr;
  }
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) {
    return nullptr;
  }
  return handle;
}

}  // namespace

bool write_text(std::FILE* stream, std::string_view text) {
  const HANDLE console = console_of(stream);
  if (console == nullptr) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  }
  // What the stream holds goes first, to keep the order of the output.
  if (std::fflush(stream) != 0) {
    return false;
  }
  if (text.size() > INT_MAX) {
    errno = EFBIG;
    return false;
  }
  const std::wstring wide = widen(text);
  std::wstring_view rest = wide;
  while (!rest.empty()) {
    // Older consoles refuse one large write; a line is far below this. A
    // chunk never ends between the two halves of a surrogate pair.
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 8192));
    if (chunk < rest.size() && IS_HIGH_SURROGATE(rest[chunk - 1])) {
      --chunk;
    }
    DWORD written = 0;
    if (!::WriteConsoleW(console, rest.data(), chunk, &written, nullptr) || written == 0) {
      errno = EIO;
      return false;
    }
    rest.remove_prefix(written);
  }
  return true;
}

}  // namespace pairconv
