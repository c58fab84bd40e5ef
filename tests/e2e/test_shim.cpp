// Loaded into pairconv with LD_PRELOAD by the end-to-end tests, it makes
// the disk behave as the test asks, through the environment:
//   PAIRCONV_SHIM_REFUSE=atomic-rename,lock  refuse the no-replace rename
//     (as NTFS through ntfs-3g does), so renames go by link and unlink, and
//     refuse directory locks, so two runs can overlap;
//   PAIRCONV_SHIM_STOP_AT=write|close|rename  stop the process (SIGSTOP) just
//     before that step of writing the temporary manifest, so a test can kill
//     it there knowing where it is; =syncfs  stop it before it makes its
//     changes durable; =count  stop it as it starts to read the count from
//     standard input;
//   PAIRCONV_SHIM_STOP_AT_RENAME=N  stop the process (SIGSTOP) just before
//     its Nth call that gives a file a name: renameat2, rename or link, as
//     the program calls them (a call the shim refuses does not count).
//     Where each rename is one call (the filesystem has the atomic rename,
//     or the shim refuses it), in a run of n pairs the calls 1 to 2n are
//     the pairs' renames, in order, and the next one puts the manifest in
//     place.
//   PAIRCONV_SHIM_STOP_AT_UNLINK=N  stop the process (SIGSTOP) just before
//     its Nth call that removes a file (unlink, or unlinkat without
//     AT_REMOVEDIR). Where renames go by link then unlink, the unlinks of a
//     conversion are its renames' second steps, in order: a kill there leaves
//     that file under both names.
//   PAIRCONV_SHIM_HOLD_AT_RENAME=N with PAIRCONV_SHIM_HOLD_FIFO=PATH  hold the
//     thread making that call (the others, such as the one drawing progress,
//     go on) until a test writes a byte to the FIFO at PATH; opening the
//     FIFO for writing returns once the program is held.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool refuses(const char* what) {
  const char* refused = std::getenv("PAIRCONV_SHIM_REFUSE");
  return refused != nullptr && std::strstr(refused, what) != nullptr;
}

bool stops_at(const char* step) {
  const char* stop = std::getenv("PAIRCONV_SHIM_STOP_AT");
  return stop != nullptr && std::strcmp(stop, step) == 0;
}

// Stops the process when this is the call PAIRCONV_SHIM_STOP_AT_RENAME names.
void count_rename() {
  static const long stop_at = [] {
    const char* setting = std::getenv("PAIRCONV_SHIM_STOP_AT_RENAME");
    return setting != nullptr ? std::strtol(setting, nullptr, 10) : 0L;
  }();
  static const long hold_at = [] {
    const char* setting = std::getenv("PAIRCONV_SHIM_HOLD_AT_RENAME");
    return setting != nullptr ? std::strtol(setting, nullptr, 10) : 0L;
  }();
  // Counted across threads: a run works in several directories at once.
  static std::atomic<long> calls{0};
  const long call = ++calls;
  if (call == stop_at) {
    ::raise(SIGSTOP);
  }
  if (call == hold_at) {
    const int fifo = ::open(std::getenv("PAIRCONV_SHIM_HOLD_FIFO"), O_RDONLY | O_CLOEXEC);
    char released = 0;
    (void)::read(fifo, &released, 1);
    ::close(fifo);
  }
}

// Stops the process when this is the call PAIRCONV_SHIM_STOP_AT_UNLINK names.
void count_unlink() {
  static const long stop_at = [] {
    const char* setting = std::getenv("PAIRCONV_SHIM_STOP_AT_UNLINK");
    return setting != nullptr ? std::strtol(setting, nullptr, 10) : 0L;
  }();
  static std::atomic<long> calls{0};
  if (stop_at != 0 && ++calls == stop_at) {
    ::raise(SIGSTOP);
  }
}

bool is_temporary_manifest(const char* path) {
  return path != nullptr && std::strstr(path, ".info.tmp.") != nullptr;
}

bool is_temporary_manifest(int fd) {
  char path[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t size = ::readlink(link.c_str(), path, sizeof path - 1);
  if (size <= 0) {
    return false;
  }
  path[size] = '\0';
  return is_temporary_manifest(path);
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int renameat2(int old_dir, const char* old_path, int new_dir, const char* new_path,
                         unsigned int flags) {
  if (refuses("atomic-rename")) {
    errno = EINVAL;
    return -1;
  }
  count_rename();
  static const auto real =
      next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
  return real(old_dir, old_path, new_dir, new_path, flags);
}

extern "C" int flock(int fd, int operation) {
  if (refuses("lock")) {
    errno = ENOLCK;
    return -1;
  }
  static const auto real = next<int (*)(int, int)>("flock");
  return real(fd, operation);
}

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  if (stops_at("write") && fd > STDERR_FILENO && is_temporary_manifest(fd)) {
    ::raise(SIGSTOP);
  }
  static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
  return real(fd, data, size);
}

extern "C" int close(int fd) {
  if (stops_at("close") && fd > STDERR_FILENO && is_temporary_manifest(fd)) {
    ::raise(SIGSTOP);
  }
  static const auto real = next<int (*)(int)>("close");
  return real(fd);
}

extern "C" int syncfs(int fd) {
  if (stops_at("syncfs")) {
    ::raise(SIGSTOP);
  }
  static const auto real = next<int (*)(int)>("syncfs");
  return real(fd);
}

extern "C" int link(const char* old_path, const char* new_path) {
  count_rename();
  static const auto real = next<int (*)(const char*, const char*)>("link");
  return real(old_path, new_path);
}

extern "C" int unlink(const char* path) {
  count_unlink();
  static const auto real = next<int (*)(const char*)>("unlink");
  return real(path);
}

extern "C" int unlinkat(int dir, const char* path, int flags) {
  if ((flags & AT_REMOVEDIR) == 0) {
    count_unlink();
  }
  static const auto real = next<int (*)(int, const char*, int)>("unlinkat");
  return real(dir, path, flags);
}

extern "C" int rename(const char* old_path, const char* new_path) {
  count_rename();
  if (stops_at("rename") && is_temporary_manifest(old_path)) {
    ::raise(SIGSTOP);
  }
  static const auto real = next<int (*)(const char*, const char*)>("rename");
  return real(old_path, new_path);
}

extern "C" int getc(FILE* stream) {
  static bool stopped = false;
  if (stream == stdin && !stopped && stops_at("count")) {
    stopped = true;
    ::raise(SIGSTOP);
  }
  static const auto real = next<int (*)(FILE*)>("getc");
  return real(stream);
}
