// Loaded into pairconv with LD_PRELOAD by check_doc_examples.sh, it presses
// Ctrl-C for an example of an interrupted run at the very point the example
// shows, whatever the number of jobs and however busy the machine.
//
// PAIRCONV_DOC_INTERRUPT lists points, separated by spaces:
//   N            just before the Nth call that gives a file a name (renameat2,
//                rename or link), counted across threads;
//   PATH         just before a rename of the file PATH (as pairconv names it:
//                "p2/8.in", or "8.in" in the directory it works in);
//   manifests=N  once the Nth manifest has been put in place.
// A thread that reaches a point of the first two kinds waits there. When
// every point has been reached, the thread that reached the last one writes
// "^C" to standard error, as a terminal echoes the key, and raises SIGINT
// itself, so that pairconv's handler has run before any thread goes on;
// then the waiting threads make the renames they were about to make.
#include <dlfcn.h>
#include <unistd.h>

#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Points {
  long nth_call = 0;
  long manifests = 0;
  std::vector<std::string> paths;
  std::size_t left = 0;  // points not reached yet
};

std::mutex mutex;
std::condition_variable all_reached;
long calls = 0;
long manifests_placed = 0;

Points& points() {
  static Points parsed = [] {
    Points read;
    const char* setting = std::getenv("PAIRCONV_DOC_INTERRUPT");
    std::istringstream words(setting != nullptr ? setting : "");
    for (std::string word; words >> word;) {
      if (word.starts_with("manifests=")) {
        read.manifests = std::strtol(word.c_str() + std::strlen("manifests="), nullptr, 10);
      } else if (word.find_first_not_of("0123456789") == std::string::npos) {
        read.nth_call = std::strtol(word.c_str(), nullptr, 10);
      } else {
        read.paths.push_back(word);
      }
      ++read.left;
    }
    return read;
  }();
  return parsed;
}

bool names(const char* path, const std::string& wanted) {
  const std::string_view name(path);
  return name == wanted || (name.ends_with(wanted) && name[name.size() - wanted.size() - 1] == '/');
}

// Called with `hold` locked, once a point is reached.
void reached(std::unique_lock<std::mutex>& hold, bool waits) {
  if (--points().left == 0) {
    const char echo[] = "^C";
    const ssize_t echoed = ::write(STDERR_FILENO, echo, sizeof echo - 1);
    (void)echoed;
    (void)::raise(SIGINT);
    all_reached.notify_all();
    return;
  }
  if (waits) {
    all_reached.wait(hold, [] { return points().left == 0; });
  }
}

// Before each call that gives a file a name.
void before_naming(const char* from) {
  if (points().left == 0) {
    return;
  }
  std::unique_lock<std::mutex> hold(mutex);
  if (++calls == points().nth_call) {
    reached(hold, true);
  }
  for (const std::string& path : points().paths) {
    if (from != nullptr && names(from, path)) {
      reached(hold, true);
    }
  }
}

// After a rename that succeeded.
void after_rename(const char* to) {
  if (points().left == 0 || points().manifests == 0 || !names(to, ".info")) {
    return;
  }
  std::unique_lock<std::mutex> hold(mutex);
  if (++manifests_placed == points().manifests) {
    reached(hold, false);
  }
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int renameat2(int old_dir, const char* old_path, int new_dir, const char* new_path,
                         unsigned int flags) {
  before_naming(old_path);
  static const auto real =
      next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
  const int result = real(old_dir, old_path, new_dir, new_path, flags);
  if (result == 0) {
    after_rename(new_path);
  }
  return result;
}

extern "C" int rename(const char* old_path, const char* new_path) {
  before_naming(old_path);
  static const auto real = next<int (*)(const char*, const char*)>("rename");
  const int result = real(old_path, new_path);
  if (result == 0) {
    after_rename(new_path);
  }
  return result;
}

extern "C" int link(const char* old_path, const char* new_path) {
  before_naming(old_path);
  static const auto real = next<int (*)(const char*, const char*)>("link");
  return real(old_path, new_path);
}
