// Helpers for the end-to-end tests: a fresh temporary directory of real files,
// and running pairconv in it as a separate process.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace pairconv::testing {

// A fresh temporary directory, removed again with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Every regular file below a directory, by relative path, with its contents;
// a directory is listed with the contents "<dir>".
using Tree = std::map<std::string, std::string>;

Tree read_tree(const std::filesystem::path& root);
void write_file(const std::filesystem::path& path, const std::string& contents);
std::string read_file(const std::filesystem::path& path);

// Fills `dir` with pairs 1..count, each file with contents of its own.
void make_pairs(const std::filesystem::path& dir, int count);

// The contents make_pairs gives a file.
std::string data_contents(const std::string& name);

// The user and group nobody, which an ordinary user's test runs as.
inline constexpr uid_t kNobody = 65534;

struct RunOptions {
  std::string standard_input;
  bool close_standard_input = false;
  bool zero_file_size_limit = false;  // RLIMIT_FSIZE 0, SIGXFSZ ignored
  bool as_nobody = false;  // user and group nobody, no other groups; the caller must be root
};

struct RunResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

// A started pairconv that has not been waited for.
struct RunningProgram {
  pid_t pid = -1;
  std::filesystem::path out_file;
  std::filesystem::path err_file;
  int out_pipe = -1;  // in place of the files when files may not grow
  int err_pipe = -1;
};

// The command that runs the pairconv under test: the native build, or the
// words of PAIRCONV_COMMAND (such as Wine and the Windows build).
std::vector<std::string> pairconv_command();

// Whether the pairconv under test is the Windows build: the command that
// runs it (PAIRCONV_COMMAND, split at spaces) ends in a .exe.
bool target_is_windows();

// The manifest pairconv writes for `count` on the platform under test.
std::string expected_manifest(int count);

// Starts pairconv in `dir` with `arguments`.
RunningProgram start_pairconv(const std::filesystem::path& dir,
                              const std::vector<std::string>& arguments,
                              const RunOptions& options = {});

// Whether a started pairconv has ended (it is not waited for yet).
bool has_ended(const RunningProgram& program);

// Waits for a started pairconv and collects what it wrote, with CR LF line
// ends turned into LF.
RunResult wait_for(const RunningProgram& program);

// Runs pairconv in `dir` to its end.
RunResult run_pairconv(const std::filesystem::path& dir, const std::vector<std::string>& arguments,
                       const RunOptions& options = {});

}  // namespace pairconv::testing
