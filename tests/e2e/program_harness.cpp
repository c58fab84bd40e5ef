#include "program_harness.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace pairconv::testing {

namespace fs = std::filesystem;

namespace {

// Removes a directory and everything in it when it goes.
struct TempDirRemover {
  fs::path dir;
  ~TempDirRemover() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
};

}  // namespace

std::vector<std::string> pairconv_command() {
  if (const char* target = std::getenv("PAIRCONV_TARGET");
      target != nullptr && std::string(target) == "windows") {
    // The build's pairconv.exe and Wine's 64-bit loader, unless the
    // environment names another program and loader (the 32-bit ones).
    const auto setting = [](const char* name, const char* otherwise) {
      const char* value = std::getenv(name);
      return std::string(value != nullptr && *value ? value : otherwise);
    };
    return {setting("PAIRCONV_WINE_LOADER", PAIRCONV_WINE_LOADER),
            setting("PAIRCONV_WINDOWS_EXE", PAIRCONV_WINDOWS_EXE)};
  }
  if (const char* command = std::getenv("PAIRCONV_COMMAND"); command != nullptr && *command) {
    return {command};
  }
  return {PAIRCONV_NATIVE_BINARY};
}

namespace {

// Skips every case when the program under test is not there to run (the
// Windows build not made, or Wine not installed), naming what is missing.
class ProgramPresent : public ::testing::Environment {
 public:
  void SetUp() override {
    for (const std::string& word : pairconv_command()) {
      if (!fs::exists(word)) {
        // A skip here runs no case at all; the line marks it skipped for CTest.
        std::cout << "[  SKIPPED ] no " << word << " to run the suite with\n";
        GTEST_SKIP();
      }
    }
  }
};

[[maybe_unused]] ::testing::Environment* const kProgramPresent =
    ::testing::AddGlobalTestEnvironment(new ProgramPresent);

}  // namespace

namespace {

// The program under test, where the user nobody can run it: the build tree
// may lie in a directory only its owner can enter (such as /root), so a copy
// goes to a directory of its own that anyone may enter.
std::string program_for_nobody(const std::string& program) {
  static const std::string copy = [&] {
    std::string pattern = (fs::temp_directory_path() / "pairconv-program-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("mkdtemp failed");
    }
    const fs::path dir = pattern;
    fs::permissions(dir, fs::perms(0755));
    const fs::path target = dir / fs::path(program).filename();
    fs::copy_file(program, target);
    fs::permissions(target, fs::perms(0755));
    // Removed when the test program ends.
    static const TempDirRemover remover{dir};
    return target.string();
  }();
  return copy;
}

std::string without_carriage_returns(std::string text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
      result += text[i];
    }
  }
  return result;
}

// How long a started program may leave a read or a wait unanswered: far
// longer than any program of a test runs, even pairconv.exe under Wine on a
// busy machine, where a run of a few thousand renames can take a minute.
std::chrono::seconds answer_limit() {
  return target_is_windows() ? std::chrono::seconds{240} : std::chrono::seconds{60};
}

// The programs given up on: killed, and not reaped yet. Nothing waits for
// them again but for their end, which the kill brings.
std::set<pid_t>& given_up() {
  static std::set<pid_t> pids;
  return pids;
}

// Kills a program that did not answer in time (with its process group,
// where it has one of its own).
void kill_unanswering(const RunningProgram& program) {
  given_up().insert(program.pid);
  ::kill(program.own_process_group ? -program.pid : program.pid, SIGKILL);
}

// Fails the test, naming the program and what it did not do in time.
void report_unanswering(const RunningProgram& program, const std::string& not_done) {
  ADD_FAILURE() << "`" << program.command << "` (pid " << program.pid << ") did not " << not_done
                << " within " << answer_limit().count() << " s; killed it";
}

void give_up(const RunningProgram& program, const std::string& not_done) {
  kill_unanswering(program);
  report_unanswering(program, not_done);
}

// Whether `fd`, a stream of `program`, can be read without blocking: it can
// once it has data or its end, within the limit; a program that leaves it
// silent longer is given up on. One given up on gets no more time.
bool answers(const RunningProgram& program, int fd, const std::string& not_done) {
  pollfd stream{.fd = fd, .events = POLLIN, .revents = 0};
  const bool gave_up = given_up().contains(program.pid);
  const int limit =
      gave_up ? 0 : static_cast<int>(std::chrono::milliseconds(answer_limit()).count());
  int ready = 0;
  while ((ready = ::poll(&stream, 1, limit)) < 0 && errno == EINTR) {
  }
  if (ready == 0 && !gave_up) {
    give_up(program, not_done);
  }
  // A failed poll is left to the read to report.
  return ready != 0;
}

// Waits until `program` has ended or, with WSTOPPED in `states`, stopped,
// without reaping it (WNOWAIT), and says which (CLD_EXITED, CLD_STOPPED,
// ...). A program that does neither within the limit is killed by a
// watcher, which cannot kill another process by mistake, as the pid stays
// taken until the wait is over.
int wait_without_reaping(const RunningProgram& program, int states, const std::string& not_done) {
  std::mutex mutex;
  std::condition_variable answered;
  bool done = false;
  bool killed = false;
  std::thread watcher;
  if (!given_up().contains(program.pid)) {
    watcher = std::thread([&] {
      std::unique_lock lock(mutex);
      if (!answered.wait_for(lock, answer_limit(), [&] { return done; })) {
        kill_unanswering(program);
        killed = true;
      }
    });
  }
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(program.pid), &info, states | WNOWAIT) < 0 &&
         errno == EINTR) {
  }
  {
    const std::lock_guard lock(mutex);
    done = true;
  }
  answered.notify_one();
  if (watcher.joinable()) {
    watcher.join();
  }
  if (killed) {
    report_unanswering(program, not_done);
  }
  return info.si_code;
}

// Reads a stream of `program` to its end, and closes it.
std::string drain(const RunningProgram& program, int fd, const std::string& not_done) {
  std::string text;
  char buffer[4096];
  while (answers(program, fd, not_done)) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      break;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

}  // namespace

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "pairconv-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

Tree read_tree(const fs::path& root) {
  Tree tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).generic_string();
    tree[name] = entry.is_directory() ? "<dir>" : read_file(entry.path());
  }
  return tree;
}

void write_file(const fs::path& path, const std::string& contents) {
  std::ofstream stream(path, std::ios::binary | std::ios::trunc);
  stream << contents;
  if (!stream) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

std::string read_file(const fs::path& path) {
  std::ifstream stream(path, std::ios::binary);
  std::ostringstream contents;
  contents << stream.rdbuf();
  return contents.str();
}

std::string data_contents(const std::string& name) {
  return "data of " + name + "\n";
}

void make_pairs(const fs::path& dir, int count) {
  for (int pair = 1; pair <= count; ++pair) {
    for (const char* suffix : {".in", ".ans"}) {
      const std::string name = std::to_string(pair) + suffix;
      write_file(dir / name, data_contents(name));
    }
  }
}

Tree converted_tree(int count) {
  Tree tree;
  for (int pair = 1; pair <= count; ++pair) {
    const std::string n = std::to_string(pair);
    tree["." + n + ".in"] = data_contents(n + ".in");
    tree["." + n + ".out"] = data_contents(n + ".ans");
  }
  tree[".info"] = expected_manifest(count);
  return tree;
}

bool target_is_windows() {
  static const bool windows = pairconv_command().back().ends_with(".exe");
  return windows;
}

std::string expected_manifest(int count) {
  const std::string line_end = target_is_windows() ? "\r\n" : "\n";
  return std::to_string(count) + line_end + "1000" + line_end;
}

RunningProgram start_pairconv(const fs::path& dir, const std::vector<std::string>& arguments,
                              const RunOptions& options) {
  std::vector<std::string> words = pairconv_command();
  if (options.as_nobody && words.size() == 1) {
    words[0] = program_for_nobody(words[0]);
  }
  words.insert(words.end(), arguments.begin(), arguments.end());
  return start_command(dir, words, options);
}

namespace {

// The two ends of a pipe, or none.
struct Pipe {
  int read_end = -1;
  int write_end = -1;
};

Pipe open_pipe() {
  int ends[2];
  if (::pipe(ends) != 0) {
    throw std::runtime_error("pipe failed");
  }
  return {ends[0], ends[1]};
}

// The pipes a started program's standard streams go through, where the
// options ask for them instead of files.
struct StreamPipes {
  Pipe in;
  Pipe out;
  Pipe err;
};

StreamPipes open_stream_pipes(const RunOptions& options) {
  StreamPipes pipes;
  // Under a zero file size limit the child could not write to a file, so its
  // output comes through pipes; it is small enough then to wait in them.
  if (options.zero_file_size_limit) {
    pipes.out = open_pipe();
    pipes.err = open_pipe();
  }
  if (options.listing_to_pipe) {
    pipes.out = open_pipe();
    // One page, the least a pipe holds, so a short listing fills it.
    (void)::fcntl(pipes.out.write_end, F_SETPIPE_SZ, 4096);
  }
  if (options.keep_standard_input_open) {
    pipes.in = open_pipe();
  }
  return pipes;
}

// A started program with its standard streams in files of a fresh directory
// outside the tree under test, so that no pipe can fill up and the tree
// holds only what pairconv leaves there; its standard input file holds the
// options' input.
RunningProgram with_stream_files(const RunOptions& options) {
  static int serial = 0;
  const fs::path streams =
      fs::temp_directory_path() /
      ("pairconv-streams-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
  fs::create_directories(streams);
  RunningProgram program{
      .in_file = streams / "in", .out_file = streams / "out", .err_file = streams / "err"};
  write_file(program.in_file, options.standard_input);
  return program;
}

// In the child: `target` is now the file at `path`, opened with `flags`.
void redirect(const fs::path& path, int flags, int target) {
  const int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0 || ::dup2(fd, target) < 0) {
    ::_exit(126);
  }
  ::close(fd);
}

// In the child: a pipe's end as `target`, and neither of its own ends open.
void redirect(int end, const Pipe& pipe, int target) {
  ::dup2(end, target);
  ::close(pipe.read_end);
  ::close(pipe.write_end);
}

// In the child: standard input closed, a pipe or the input file; output and
// errors each into its pipe or its file.
void connect_standard_streams(const RunningProgram& program, const StreamPipes& pipes,
                              const RunOptions& options) {
  if (options.close_standard_input) {
    ::close(STDIN_FILENO);
  } else if (pipes.in.read_end >= 0) {
    redirect(pipes.in.read_end, pipes.in, STDIN_FILENO);
  } else {
    redirect(program.in_file, O_RDONLY, STDIN_FILENO);
  }
  const int write_flags = O_WRONLY | O_CREAT | O_TRUNC;
  if (pipes.out.write_end >= 0) {
    redirect(pipes.out.write_end, pipes.out, STDOUT_FILENO);
  } else {
    redirect(program.out_file, write_flags, STDOUT_FILENO);
  }
  if (pipes.err.write_end >= 0) {
    redirect(pipes.err.write_end, pipes.err, STDERR_FILENO);
  } else {
    redirect(program.err_file, write_flags, STDERR_FILENO);
  }
}

// In the child: the environment, limits and user the options ask for.
void set_up_process(const RunOptions& options) {
  // Wine's own diagnostics would mix with pairconv's messages.
  if (target_is_windows()) {
    ::setenv("WINEDEBUG", "-all", 1);
  }
  for (const std::string& setting : options.environment) {
    ::putenv(const_cast<char*>(setting.c_str()));
  }
  if (options.zero_file_size_limit) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{0, 0};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Dropped last, so that the directory is entered as the ordinary user.
  if (options.as_nobody &&
      (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
       ::setresuid(kNobody, kNobody, kNobody) != 0)) {
    ::_exit(126);
  }
}

// In the child: runs `words` in `dir`, with the signals a terminal sends
// reaching it.
[[noreturn]] void exec_in(const fs::path& dir, std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  if (::chdir(dir.c_str()) != 0) {
    ::_exit(126);
  }
  // A shell without job control starts background jobs with these
  // ignored; the program under test gets them as a terminal would send them.
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    std::signal(signal_number, SIG_DFL);
  }
  ::execvp(argv[0], argv.data());
  ::_exit(127);
}

// In the parent: the child's ends of the pipes closed, and the test's ends
// kept for reading and writing.
void keep_test_ends(StreamPipes& pipes, RunningProgram& program) {
  for (const Pipe* output : {&pipes.out, &pipes.err}) {
    if (output->write_end >= 0) {
      ::close(output->write_end);
    }
  }
  program.out_pipe = pipes.out.read_end;
  program.err_pipe = pipes.err.read_end;
  if (pipes.in.read_end >= 0) {
    ::close(pipes.in.read_end);
    program.in_pipe = pipes.in.write_end;
  }
}

// Forks, with the child's standard streams on a new terminal whose master
// side goes into `program` when the options ask for it.
pid_t fork_for(RunningProgram& program, const RunOptions& options) {
  if (!options.on_terminal) {
    return ::fork();
  }
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 200;  // no listing line wraps
  return ::forkpty(&program.terminal, nullptr, nullptr, &size);
}

}  // namespace

RunningProgram start_command(const fs::path& dir, std::vector<std::string> words,
                             const RunOptions& options) {
  RunningProgram program = with_stream_files(options);
  for (const std::string& word : words) {
    program.command += (program.command.empty() ? "" : " ") + word;
  }
  program.own_process_group = options.own_process_group;
  StreamPipes pipes = open_stream_pipes(options);
  program.pid = fork_for(program, options);
  if (program.pid < 0) {
    throw std::runtime_error("fork failed");
  }
  if (program.pid == 0) {
    if (options.own_process_group) {
      ::setpgid(0, 0);
    }
    if (!options.on_terminal) {
      connect_standard_streams(program, pipes, options);
    }
    set_up_process(options);
    exec_in(dir, words);
  }
  if (options.own_process_group) {
    ::setpgid(program.pid, program.pid);  // also here, so it holds before any signal is sent
  }
  keep_test_ends(pipes, program);
  return program;
}

std::string read_listing(const RunningProgram& program, std::size_t bytes) {
  std::string listing;
  char buffer[512];
  while (listing.size() < bytes &&
         answers(program, program.out_pipe,
                 "write the first " + std::to_string(bytes) + " bytes of its listing")) {
    const ssize_t got =
        ::read(program.out_pipe, buffer, std::min(sizeof buffer, bytes - listing.size()));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      break;
    }
    listing.append(buffer, static_cast<std::size_t>(got));
  }
  return listing;
}

namespace {

// The text a terminal shows for `raw` output: without control sequences and
// carriage returns.
std::string shown_on_terminal(const std::string& raw) {
  std::string text;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\x1b' && i + 1 < raw.size() && raw[i + 1] == '[') {
      // CSI: parameters and intermediates, then one final byte. Wine's
      // console may draw a blank as a move of the cursor to the right.
      const std::size_t start = i + 2;
      for (i = start; i < raw.size() && (raw[i] < 0x40 || raw[i] > 0x7e); ++i) {
      }
      if (i < raw.size() && raw[i] == 'C') {
        const int moves = i > start ? std::atoi(raw.substr(start, i - start).c_str()) : 1;
        text.append(static_cast<std::size_t>(moves), ' ');
      }
    } else if (raw[i] == '\x1b' && i + 1 < raw.size() && raw[i + 1] == ']') {
      // OSC, such as a window title, up to BEL or ST.
      for (i += 2; i < raw.size() && raw[i] != '\a' && raw[i] != '\x1b'; ++i) {
      }
      i += i < raw.size() && raw[i] == '\x1b' ? 1 : 0;
    } else if (raw[i] != '\r') {
      text += raw[i];
    }
  }
  return text;
}

}  // namespace

namespace {

// Reads the terminal of an on_terminal program until `done` says of what
// came so far that it is enough, or the terminal is closed.
std::string read_terminal_until(const RunningProgram& program,
                                const std::function<bool(const std::string& raw)>& done) {
  std::string raw;
  char buffer[4096];
  while (!done(raw) &&
         answers(program, program.terminal, "show what was expected on its terminal")) {
    const ssize_t got = ::read(program.terminal, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    // Once no process has the terminal open, reading it fails with EIO.
    if (got <= 0) {
      break;
    }
    raw.append(buffer, static_cast<std::size_t>(got));
  }
  return raw;
}

}  // namespace

std::string read_terminal(const RunningProgram& program, const std::string& expected) {
  return shown_on_terminal(read_terminal_until(program, [&](const std::string& raw) {
    return shown_on_terminal(raw).find(expected) != std::string::npos;
  }));
}

std::string read_terminal_bytes(const RunningProgram& program, const std::string& expected) {
  return read_terminal_until(
      program, [&](const std::string& raw) { return raw.find(expected) != std::string::npos; });
}

std::vector<std::string> with_test_shim(std::vector<std::string> settings) {
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  settings.push_back(std::string("LD_PRELOAD=") + PAIRCONV_TEST_SHIM);
  // The shim comes before the sanitizer's runtime in the load order.
  settings.push_back(std::string("ASAN_OPTIONS=") + (sanitizer != nullptr ? sanitizer : "") +
                     ":verify_asan_link_order=0");
  return settings;
}

void wait_until_stopped(const RunningProgram& program) {
  const int state = wait_without_reaping(program, WEXITED | WSTOPPED, "stop itself");
  if (given_up().contains(program.pid)) {
    return;
  }
  if (state != CLD_STOPPED) {
    // Left for wait_for to reap.
    ADD_FAILURE() << "`" << program.command << "` ended instead of stopping";
    return;
  }
  // Taken, so that the next wait sees what comes after the stop.
  int status = 0;
  while (::waitpid(program.pid, &status, WUNTRACED) < 0 && errno == EINTR) {
  }
}

RunResult wait_for(const RunningProgram& program) {
  if (program.in_pipe >= 0) {
    ::close(program.in_pipe);
  }
  // Drained before the wait, as a held program ends only once it can write,
  // and before the reaping, after which its pid is no longer its own to kill.
  RunResult result;
  if (program.out_pipe >= 0) {
    result.out = without_carriage_returns(drain(program, program.out_pipe, "end its listing"));
  }
  if (program.err_pipe >= 0) {
    result.err = without_carriage_returns(drain(program, program.err_pipe, "end its errors"));
  }
  wait_without_reaping(program, WEXITED, "end");
  int wait_status = 0;
  while (::waitpid(program.pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  given_up().erase(program.pid);
  if (program.terminal >= 0) {
    ::close(program.terminal);
  }
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  if (program.out_pipe < 0) {
    result.out = without_carriage_returns(read_file(program.out_file));
  }
  if (program.err_pipe < 0) {
    result.err = without_carriage_returns(read_file(program.err_file));
  }
  std::error_code ignored;
  fs::remove_all(program.out_file.parent_path(), ignored);
  return result;
}

std::string printed_command(const std::string& message, const std::string& label) {
  const std::size_t start = message.find(label);
  if (start == std::string::npos) {
    ADD_FAILURE() << "no " << label << "in " << message;
    return "false";
  }
  const std::size_t from = start + label.size();
  return message.substr(from, message.find_first_of(";\n", from) - from);
}

RunResult run_printed_command(const fs::path& dir, const std::string& command) {
  // A directory whose "pairconv" is the program under test, first on PATH.
  static const fs::path bin = [] {
    std::string pattern = (fs::temp_directory_path() / "pairconv-bin-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("mkdtemp failed");
    }
    fs::create_symlink(fs::absolute(pairconv_command().front()), fs::path(pattern) / "pairconv");
    static TempDirRemover remover{pattern};
    return fs::path(pattern);
  }();
  const char* path = std::getenv("PATH");
  RunOptions options;
  options.environment = {"PATH=" + bin.string() + ":" + (path != nullptr ? path : "/usr/bin:/bin")};
  return wait_for(start_command(dir, {"sh", "-c", command}, options));
}

CmdWithPairconv cmd_with_pairconv() {
  std::vector<std::string> words = pairconv_command();
  std::string windows_directory = "Z:" + fs::path(words.back()).parent_path().string();
  std::replace(windows_directory.begin(), windows_directory.end(), '/', '\\');
  words.back() = "cmd";
  return {.words = std::move(words), .path_setting = "WINEPATH=" + windows_directory};
}

RunResult type_into_cmd(const fs::path& dir, const std::vector<std::string>& lines) {
  const CmdWithPairconv cmd = cmd_with_pairconv();
  RunOptions options;
  for (std::string line : lines) {
    for (std::size_t at; (at = line.find("\xC3\xA9")) != std::string::npos;) {
      line.replace(at, 2, "\x82");
    }
    options.standard_input += line + "\r\n";
  }
  options.standard_input += "exit\r\n";
  options.environment = {cmd.path_setting};
  return wait_for(start_command(dir, cmd.words, options));
}

DryAndReal expect_dry_run_foretells(const fs::path& dry, const fs::path& real,
                                    const std::vector<std::string>& arguments,
                                    const RunOptions& options, const std::string& context) {
  const Tree before = read_tree(dry);
  std::vector<std::string> dry_arguments = arguments;
  dry_arguments.insert(dry_arguments.begin(), "-n");
  std::vector<std::string> real_arguments = arguments;
  real_arguments.insert(real_arguments.begin(), "-v");
  DryAndReal runs{run_pairconv(dry, dry_arguments, options),
                  run_pairconv(real, real_arguments, options)};
  EXPECT_EQ(read_tree(dry), before) << context << ": the dry run changed something";
  EXPECT_EQ(runs.planned.status, runs.done.status) << context;
  EXPECT_EQ(runs.planned.err, runs.done.err) << context;
  std::string foreseen;
  std::istringstream lines(runs.done.out);
  for (std::string line; std::getline(lines, line);) {
    for (const auto& [done, would] :
         {std::pair{"wrote ", "would write "}, std::pair{"kept ", "would keep "},
          std::pair{"removed ", "would remove "}}) {
      if (line.starts_with(done)) {
        line = would + line.substr(std::string(done).size());
      }
    }
    foreseen += line + "\n";
  }
  EXPECT_EQ(runs.planned.out, foreseen) << context;
  return runs;
}

RunResult run_pairconv(const fs::path& dir, const std::vector<std::string>& arguments,
                       const RunOptions& options) {
  return wait_for(start_pairconv(dir, arguments, options));
}

}  // namespace pairconv::testing
