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

// The tree a whole run for `count` leaves in make_pairs(count): every pair
// under its new name with its contents, and the manifest.
Tree converted_tree(int count);

// The user and group nobody, which an ordinary user's test runs as.
inline constexpr uid_t kNobody = 65534;

struct RunOptions {
  std::string standard_input{};
  bool close_standard_input = false;
  bool zero_file_size_limit = false;  // RLIMIT_FSIZE 0, SIGXFSZ ignored
  bool as_nobody = false;  // user and group nobody, no other groups; the caller must be root
  // Standard output into a pipe of the smallest size, read only by
  // read_listing and wait_for: pairconv -v blocks in a write once it is
  // full, which holds it at a known point of its pass.
  bool listing_to_pipe = false;
  bool own_process_group = false;  // so a signal can go to the whole group, as from a terminal
  std::vector<std::string> environment{};  // NAME=VALUE settings added for the program
  bool keep_standard_input_open = false;   // a pipe that stays open and empty until wait_for
  // All three standard streams on a new terminal of 200 columns, read only
  // by read_terminal; not with the options above that place them.
  bool on_terminal = false;
};

struct RunResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

// A started pairconv that has not been waited for.
//
// Every read of its output and every wait for it gives up after a minute
// without an answer (four under Wine), far longer than any test needs: the
// program is then killed and the test fails, naming the command, instead of
// hanging until CTest stops the whole test. No test waits on that limit: it
// only ends a hang.
struct RunningProgram {
  pid_t pid = -1;
  std::string command{};  // as started, for the message on a hang
  bool own_process_group = false;
  std::filesystem::path in_file;
  std::filesystem::path out_file;
  std::filesystem::path err_file;
  int out_pipe = -1;  // in place of the files when files may not grow
  int err_pipe = -1;
  int in_pipe = -1;   // with keep_standard_input_open
  int terminal = -1;  // the terminal's master side, with on_terminal
};

// The command that runs the pairconv under test: the native build, the
// program PAIRCONV_COMMAND names, or with PAIRCONV_TARGET=windows Wine's
// loader and the Windows build (PAIRCONV_WINE_LOADER and
// PAIRCONV_WINDOWS_EXE name others, such as the 32-bit ones).
std::vector<std::string> pairconv_command();

// Whether the pairconv under test is the Windows build.
bool target_is_windows();

// Skips a test that rests on POSIX alone (`what`, a string literal, says on
// what) when the pairconv under test is the Windows build.
#define SKIP_ON_WINDOWS(what)                                         \
  if (target_is_windows()) {                                          \
    GTEST_SKIP() << "POSIX only (" what "): not run against Windows"; \
  }

// The manifest pairconv writes for `count` on the platform under test.
std::string expected_manifest(int count);

// Starts pairconv in `dir` with `arguments`.
RunningProgram start_pairconv(const std::filesystem::path& dir,
                              const std::vector<std::string>& arguments,
                              const RunOptions& options = {});

// Starts `words` (a command and its arguments) in `dir` as start_pairconv
// starts pairconv.
RunningProgram start_command(const std::filesystem::path& dir, std::vector<std::string> words,
                             const RunOptions& options = {});

// Reads at least `bytes` of a listing_to_pipe listing (less only when it
// ends first), so that the program is known to be in its pass, holding its
// directory, and held there until wait_for drains the rest.
std::string read_listing(const RunningProgram& program, std::size_t bytes = 1);

// What the terminal of an on_terminal program shows (its output without
// control sequences and carriage returns), read until it holds `expected`
// or the terminal is closed. Wine's console host can keep the terminal open
// after the program ends, so the expected text, not the end, ends the read.
std::string read_terminal(const RunningProgram& program, const std::string& expected);

// The bytes the terminal of an on_terminal program got, carriage returns
// and all, read until they hold `expected` or the terminal is closed.
std::string read_terminal_bytes(const RunningProgram& program, const std::string& expected);

// The environment that loads the test shim (tests/test_shim.cpp) into the
// native pairconv, with its settings ("PAIRCONV_SHIM_REFUSE=lock", ...).
std::vector<std::string> with_test_shim(std::vector<std::string> settings);

// Waits until a started program has stopped itself (the shim's SIGSTOP);
// one that ends instead fails the test.
void wait_until_stopped(const RunningProgram& program);

// Waits for a started pairconv and collects what it wrote, with CR LF line
// ends turned into LF. A listing pipe is drained first, which lets a held
// program go on; a terminal is closed only after the program has ended.
RunResult wait_for(const RunningProgram& program);

// The command line an interrupted run's message names after `label` ("to
// finish: ", "to roll back: "), as printed: up to the next ";" or the end of
// its line. A message that names none fails the test.
std::string printed_command(const std::string& message, const std::string& label);

// Runs a command line that pairconv printed, as printed, with sh in `dir`,
// its word "pairconv" being the native pairconv under test.
RunResult run_printed_command(const std::filesystem::path& dir, const std::string& command);

// Wine's cmd with pairconv.exe on its PATH: the words that start it, and the
// setting of the environment that puts the program there.
struct CmdWithPairconv {
  std::vector<std::string> words;
  std::string path_setting;
};
CmdWithPairconv cmd_with_pairconv();

// Types `lines` into Wine's cmd in `dir`, then "exit", as a user types or
// pastes them. Typed input reaches cmd in the console's code page, 437
// under Wine: the one letter outside ASCII the tests type, é, is 0x82 there.
RunResult type_into_cmd(const std::filesystem::path& dir, const std::vector<std::string>& lines);

// A dry run and a real run of the same arguments.
struct DryAndReal {
  RunResult planned;  // the dry run (-n)
  RunResult done;     // the real run (-v)
};

// Runs `arguments` as a dry run in `dry` and for real with -v in `real`, two
// identical trees, and checks that the dry run foretells the real one: it
// changes nothing, says the same errors, ends with the same status, and
// lists what the real run did as what it would do ("would write" where the
// real run says "wrote").
DryAndReal expect_dry_run_foretells(const std::filesystem::path& dry,
                                    const std::filesystem::path& real,
                                    const std::vector<std::string>& arguments,
                                    const RunOptions& options, const std::string& context);

// Runs pairconv in `dir` to its end.
RunResult run_pairconv(const std::filesystem::path& dir, const std::vector<std::string>& arguments,
                       const RunOptions& options = {});

}  // namespace pairconv::testing
