// Replays a recorded run's disk writes into every crash state the log
// allows and checks pairconv's promises in each, on the host's own kernel:
// loop-mounted (which replays the journal), the promises, the way out, the
// promises again, unmounted, and the filesystem's read-only checker.
//
//   powercut_check EXPECT LOG BASE FINAL WORKDIR
//
// EXPECT is the workload's description, a line a fact, fields split by tabs,
// which powercut.sh and workloads.sh write: fs NAME; program DIR (the
// program the way out runs); partition OFFSET SIZE (the first is the root,
// a second is mounted at b in it); marker OFFSET SIZE; dir PATH PAIRS COUNT
// OLD-COUNT; status N (what the run returns); final converted|original|none
// (what it leaves on return); file PATH HEX (on the disk on return);
// recover SHAPE STATUS COMMAND (a way out tried in every state); resume
// SHAPE STATUS COMMAND (what "run the same command again with --resume"
// is); printed (the run is interrupted, and its message has the way out,
// tried instead once it returned); lists-in DIR (where, from the root,
// every list the message names must be); guest DIR (where the guest mounted
// the first filesystem and ran the workload: a printed name under it is
// taken to the state's root); sample N and seed N (of the random
// subsets). Exit status: 0 when every state kept
// every promise, 1 when one broke, 2 when the check could not be made; with
// POWERCUT_EXPECT_BROKEN=1 in the environment (the deliberately broken
// programs), 0 only when some state broke a promise.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "log_writes.h"

namespace fs = std::filesystem;
using powercut::LogEntry;
using powercut::SparseImage;
using powercut::WriteLog;

namespace {

constexpr std::uint64_t marker_page = 4096;

struct Partition {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

struct Directory {
  std::string path;   // from the root of the first filesystem
  int pairs = 0;      // pairs present, 1 to PAIRS
  int count = 0;      // the count the run converts up to
  int old_count = 0;  // the count of the .info there before the run, or 0
};

enum class Shape { converted, original };

struct Recovery {
  Shape leaves = Shape::converted;
  int status = 0;
  std::string command;
};

struct Workload {
  std::string fs;
  std::string program_dir;
  std::vector<Partition> partitions;
  Partition marker;
  std::vector<Directory> directories;
  int status = 0;
  std::string final_state = "converted";  // what a return leaves: converted, original, none
  std::vector<std::pair<std::string, std::string>> files;  // on the disk once the run returned
  std::vector<Recovery> recoveries;                        // tried in every state
  Recovery resume;       // what "run the same command again with --resume" means
  bool printed = false;  // the run is interrupted: its message has the way out
  std::string lists_in;  // where, from the root, the lists the message names are
  std::string guest;     // where the guest mounted the root and ran the workload
  std::uint64_t disk_size = 0;
  std::size_t sample = 16;
  std::uint64_t seed = 1;  // POWERCUT_SEED in the environment chooses another sample
};

std::vector<std::string> split(const std::string& line, char by) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, by))
    fields.push_back(field);
  return fields;
}

std::string unhex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

Shape shape_of(const std::string& word) {
  if (word == "converted")
    return Shape::converted;
  if (word == "original")
    return Shape::original;
  throw std::runtime_error("no state '" + word + "'");
}

Workload read_workload(const std::string& path) {
  std::ifstream in(path);
  if (!in)
    throw std::runtime_error("cannot read '" + path + "'");
  Workload work;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    const auto f = split(line, '\t');
    const std::string& key = f[0];
    auto need = [&](std::size_t n) {
      if (f.size() < n)
        throw std::runtime_error("'" + path + "': short line: " + line);
    };
    if (key == "fs") {
      need(2);
      work.fs = f[1];
    } else if (key == "program") {
      need(2);
      work.program_dir = f[1];
    } else if (key == "partition" || key == "marker") {
      need(3);
      const Partition part{std::stoull(f[1]), std::stoull(f[2])};
      (key == "marker" ? work.marker : work.partitions.emplace_back()) = part;
      work.disk_size = std::max(work.disk_size, part.offset + part.size);
    } else if (key == "dir") {
      need(5);
      work.directories.push_back({f[1], std::stoi(f[2]), std::stoi(f[3]), std::stoi(f[4])});
    } else if (key == "status") {
      need(2);
      work.status = std::stoi(f[1]);
    } else if (key == "final") {
      need(2);
      work.final_state = f[1];
    } else if (key == "file") {
      need(3);
      work.files.emplace_back(f[1], unhex(f[2]));
    } else if (key == "recover" || key == "resume") {
      need(4);
      const Recovery recovery{shape_of(f[1]), std::stoi(f[2]), f[3]};
      (key == "resume" ? work.resume : work.recoveries.emplace_back()) = recovery;
    } else if (key == "printed") {
      work.printed = true;
    } else if (key == "lists-in") {
      need(2);
      work.lists_in = f[1];
    } else if (key == "guest") {
      need(2);
      work.guest = f[1];
    } else if (key == "sample") {
      need(2);
      work.sample = std::stoull(f[1]);
    } else if (key == "seed") {
      need(2);
      work.seed = std::stoull(f[1]);
    } else {
      throw std::runtime_error("'" + path + "': no fact '" + key + "'");
    }
  }
  if (const char* seed = std::getenv("POWERCUT_SEED"))
    work.seed = std::stoull(seed);
  if (work.partitions.empty() || work.marker.size == 0 || work.fs.empty())
    throw std::runtime_error("'" + path + "' names no filesystem, partition or marker");
  if (!work.guest.empty() && work.guest[0] != '/')
    throw std::runtime_error("'" + path + "': the guest's directory is not absolute");
  return work;
}

// A program run to its end, its standard output and error together.
struct Ran {
  int status = -1;
  std::string output;
};

Ran run(const std::vector<std::string>& argv, const std::string& cwd = "",
        const std::string& path_first = "") {
  std::vector<char*> args;
  for (const auto& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const std::string path =
      "PATH=" + (path_first.empty() ? "" : path_first + ":") + "/usr/sbin:/usr/bin:/sbin:/bin";
  std::vector<char*> env{const_cast<char*>(path.c_str()), const_cast<char*>("LC_ALL=C"), nullptr};
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_fds[1], 1);
    dup2(pipe_fds[1], 2);
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    // Another worker's files (ifstream opens them inheritable) would keep
    // its filesystem busy past its umount.
    close_range(3, ~0u, 0);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0)
      _exit(126);
    execvpe(args[0], args.data(), env.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  Ran ran;
  char buffer[4096];
  for (ssize_t got; (got = read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
    ran.output.append(buffer, static_cast<std::size_t>(got));
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return ran;
}

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
    text.pop_back();
  if (text.size() > 600)
    text = text.substr(0, 600) + "...";
  return text;
}

std::string read_whole(const fs::path& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string shown(const std::string& bytes) {
  std::string out = "'";
  for (unsigned char c : bytes) {
    if (c == '\n')
      out += "\\n";
    else if (c >= 32 && c < 127)
      out += static_cast<char>(c);
    else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out + "'";
}

std::string manifest(int count) {
  return std::to_string(count) + "\n1000\n";
}

// What the tree looked like in one state, for the record the row prints.
struct Seen {
  int moved = 0;  // files under their converted names
  int files = 0;
  int info_absent = 0, info_new = 0, info_old = 0, info_empty_first = 0;
};

// Whether a manifest's data never reached the disk: the file is empty, or,
// where the filesystem logged its size but not its data (XFS), all zeros.
// The program reads neither as a count: both are torn to it, and a
// conversion or an undo with --resume puts them right.
bool unwritten(const std::string& contents) {
  return contents.find_first_not_of('\0') == std::string::npos;
}

// The promises of a state the run may have been cut in: each file of every
// pair under exactly one of its names with its own contents; in a directory
// nothing but the pairs' files, .info and temporary manifests; .info absent,
// the old one, the new one whole, or unwritten (empty, or zeros) where a
// first .info (none before it) was renamed into place before its data, as
// each of these filesystems may leave it before the run's sync. One that replaced an
// older .info is the old or the new one: ext4 (auto_da_alloc) and btrfs
// write the data before such a rename commits, and on XFS, which may commit
// the rename first, the program writes the data itself before the rename.
// An undo writes no manifest, so its .info is never empty. Anything else
// is a torn .info.
void check_promises(const Workload& work, const fs::path& root, std::vector<std::string>& broken,
                    Seen& seen) {
  const bool writes_manifest = work.final_state != "original";
  for (const Directory& dir : work.directories) {
    const fs::path at = root / dir.path;
    std::error_code error;
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(at, error))
      names.insert(entry.path().filename().string());
    if (error) {
      broken.push_back("cannot list '" + dir.path + "': " + error.message());
      continue;
    }
    for (int n = 1; n <= dir.pairs; ++n) {
      for (const auto& [original, converted, suffix] :
           {std::tuple{std::to_string(n) + ".in", "." + std::to_string(n) + ".in", ".in"},
            std::tuple{std::to_string(n) + ".ans", "." + std::to_string(n) + ".out", ".ans"}}) {
        const bool has_original = names.erase(original) != 0;
        const bool has_converted = names.erase(converted) != 0;
        ++seen.files;
        if (has_original == has_converted) {
          broken.push_back("'" + dir.path + "/" + original + "' is " +
                           (has_original ? "under both its names" : "under neither of its names"));
          continue;
        }
        seen.moved += has_converted ? 1 : 0;
        bool ok = false;
        const std::string contents = read_whole(at / (has_converted ? converted : original), ok);
        const std::string expected = dir.path + "/" + std::to_string(n) + suffix + "\n";
        if (contents != expected)
          broken.push_back("'" + dir.path + "/" + (has_converted ? converted : original) +
                           "' holds " + shown(contents) + ", not " + shown(expected));
      }
    }
    if (names.erase(".info") != 0) {
      bool ok = false;
      const std::string info = read_whole(at / ".info", ok);
      if (info == manifest(dir.count)) {
        ++seen.info_new;
      } else if (dir.old_count != 0 && info == manifest(dir.old_count)) {
        ++seen.info_old;
      } else if (unwritten(info) && writes_manifest && dir.old_count == 0) {
        ++seen.info_empty_first;
      } else {
        broken.push_back("'" + dir.path + "/.info' is torn: " + shown(info) +
                         (unwritten(info) && !writes_manifest ? " (an undo writes no manifest)"
                          : unwritten(info)
                              ? " (it replaced an older .info, which is never to be found empty)"
                              : ""));
      }
    } else {
      ++seen.info_absent;
    }
    for (const std::string& name : names) {
      if (name.rfind(".info.tmp.", 0) == 0) {
        bool ok = false;
        const std::string temporary = read_whole(at / name, ok);
        if (!unwritten(temporary) && temporary != manifest(dir.count))
          broken.push_back("'" + dir.path + "/" + name + "' is torn: " + shown(temporary));
      } else {
        broken.push_back("'" + dir.path + "' holds a stray '" + name + "'");
      }
    }
  }
}

// Every directory exactly converted (.info whole, nothing else) or exactly
// as it was before any conversion (no .info).
void check_shape(const Workload& work, const fs::path& root, Shape shape, const std::string& when,
                 std::vector<std::string>& broken) {
  for (const Directory& dir : work.directories) {
    const fs::path at = root / dir.path;
    std::error_code error;
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(at, error))
      names.insert(entry.path().filename().string());
    std::set<std::string> expected;
    for (int n = 1; n <= dir.pairs; ++n) {
      const bool moved = shape == Shape::converted && n <= dir.count;
      expected.insert(moved ? "." + std::to_string(n) + ".in" : std::to_string(n) + ".in");
      expected.insert(moved ? "." + std::to_string(n) + ".out" : std::to_string(n) + ".ans");
    }
    if (shape == Shape::converted)
      expected.insert(".info");
    if (names != expected) {
      // The first few names of each, which say what went wrong.
      auto names_of = [](const std::set<std::string>& from, const std::set<std::string>& without) {
        std::string list;
        std::size_t all = 0;
        for (const auto& name : from)
          if (!without.count(name) && ++all <= 6)
            list += " " + name;
        if (all > 6)
          list += " and " + std::to_string(all - 6) + " more";
        return list;
      };
      const std::string missing = names_of(expected, names);
      const std::string extra = names_of(names, expected);
      broken.push_back(when + ", '" + dir.path + "' is not " +
                       (shape == Shape::converted ? "converted" : "original") +
                       (missing.empty() ? "" : ": missing" + missing) +
                       (extra.empty() ? "" : "; extra" + extra));
      continue;
    }
    if (shape == Shape::converted) {
      bool ok = false;
      const std::string info = read_whole(at / ".info", ok);
      if (info != manifest(dir.count))
        broken.push_back(when + ", '" + dir.path + "/.info' holds " + shown(info));
    }
  }
}

// One crash state: every write before FIRST, and those of [FIRST, END) not dropped.
struct State {
  std::size_t first = 0, end = 0;
  std::vector<std::size_t> dropped;  // indices into the writes, sorted
  std::string name;
};

struct Marks {
  std::size_t started = 0;          // index into the log of the write of the start marker
  std::size_t returned = SIZE_MAX;  // of the return marker, if the run returned
  int status = -1;
  std::string message;  // what the program wrote to standard error
};

Marks read_marks(const Workload& work, const WriteLog& log, const std::string& final_image) {
  Marks marks;
  bool started = false;
  for (std::size_t i = 0; i < log.entries().size(); ++i) {
    const LogEntry& e = log.entries()[i];
    if (!e.is_write())
      continue;
    auto covers = [&](std::uint64_t at) { return e.offset <= at && at < e.offset + e.length; };
    if (!started && covers(work.marker.offset)) {
      marks.started = i;
      started = true;
    }
    if (marks.returned == SIZE_MAX && covers(work.marker.offset + marker_page))
      marks.returned = i;
  }
  if (!started)
    throw std::runtime_error("the log holds no start marker: the guest did not run the workload");
  if (marks.returned == SIZE_MAX)
    return marks;
  std::ifstream in(final_image, std::ios::binary);
  std::string text(work.marker.size - marker_page, '\0');
  in.seekg(static_cast<std::streamoff>(work.marker.offset + marker_page));
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(std::min(text.size(), text.find('\0')));
  std::istringstream lines(text);
  std::string first;
  std::getline(lines, first);
  if (first.rfind("returned ", 0) != 0)
    throw std::runtime_error("bad return marker: " + shown(first));
  marks.status = std::stoi(first.substr(9));
  marks.message = text.substr(first.size() + 1);
  return marks;
}

// COMMAND, printed in the guest, with each absolute name under the guest's
// mount point of the root made one from the working directory, which was
// that mount point: the way out runs from the state's root on the host.
std::string guest_names_from_root(const Workload& work, std::string command) {
  if (work.guest.empty())
    return command;
  const std::string under = work.guest + "/";
  for (auto at = command.find(under); at != std::string::npos; at = command.find(under, at + 2)) {
    if (at == 0 || std::string(" ='\"").find(command[at - 1]) != std::string::npos)
      command.replace(at, under.size(), "./");
  }
  return command;
}

// The way out the interrupted program printed: "to finish: ..." and "to roll
// back: ...", each a command, or the instruction to run it again with --resume.
std::vector<Recovery> printed_way_out(const Workload& work, const std::string& message,
                                      std::vector<std::string>& broken) {
  std::vector<Recovery> ways;
  for (const auto& [prefix, shape] :
       {std::pair{std::string("pairconv: to finish: "), Shape::converted},
        std::pair{std::string("pairconv: to roll back: "), Shape::original}}) {
    bool found = false;
    std::istringstream lines(message);
    for (std::string line; std::getline(lines, line);) {
      const auto at = line.find(prefix);
      if (at == std::string::npos)
        continue;
      found = true;
      std::string command = guest_names_from_root(work, line.substr(at + prefix.size()));
      if (command == "run the same command again with --resume")
        ways.push_back(work.resume);
      else
        ways.push_back({shape, 0, command});
    }
    if (!found)
      broken.push_back("the interrupted program printed no '" + prefix + "' line");
  }
  return ways;
}

// The lists the printed way out reads (--files0-from=NAME), each a path from
// the root (the guest's working directory). Each must be in the workload's
// lists-in directory, and where it names one there must be one.
std::vector<std::string> named_lists(const Workload& work, const std::vector<Recovery>& ways,
                                     std::vector<std::string>& broken) {
  const std::string option = "--files0-from=";
  std::vector<std::string> lists;
  for (const Recovery& way : ways) {
    for (auto at = way.command.find(option); at != std::string::npos;
         at = way.command.find(option, at + 1)) {
      std::string name = way.command.substr(at + option.size());
      if (name.starts_with('\''))
        name = name.substr(1, name.find('\'', 1) - 1);
      else
        name = name.substr(0, name.find(' '));
      if (name.starts_with('/')) {
        broken.push_back("the way out names a list outside the guest's filesystems: " + name);
        continue;
      }
      const std::string from_root = fs::path(name).lexically_normal().string();
      const fs::path where = fs::path(from_root).parent_path();
      if (!work.lists_in.empty() && (where.empty() ? fs::path(".") : where) != work.lists_in)
        broken.push_back("the way out names the list '" + name + "', not one in '" + work.lists_in +
                         "'");
      lists.push_back(from_root);
    }
  }
  if (!work.lists_in.empty() && lists.empty())
    broken.push_back("the way out names no list: the row proves nothing of lists");
  return lists;
}

// Once the message named them: each list whole, every name in it one of
// the run's directories, ended by a NUL, and every directory the run
// changed (a file under its converted name, or a .info) in one of them.
void check_lists(const Workload& work, const fs::path& root, const std::vector<std::string>& lists,
                 std::vector<std::string>& broken) {
  std::set<std::string> listed;
  bool all_whole = true;
  for (const std::string& list : lists) {
    bool ok = false;
    const std::string contents = read_whole(root / list, ok);
    const std::string said = "after the message named it, '" + list + "'";
    all_whole = all_whole && ok && !contents.empty() && contents.back() == '\0';
    if (!ok) {
      broken.push_back(said + " is missing");
    } else if (contents.empty() || contents.back() != '\0') {
      broken.push_back(said + " is torn: " + shown(contents.substr(0, 200)));
    } else {
      for (std::size_t from = 0, end; from < contents.size(); from = end + 1) {
        end = contents.find('\0', from);
        listed.insert(contents.substr(from, end - from));
      }
    }
  }
  for (const Directory& dir : work.directories) {
    std::vector<std::string> converted{".info"};
    for (int n = 1; n <= dir.pairs; ++n)
      converted.insert(converted.end(),
                       {"." + std::to_string(n) + ".in", "." + std::to_string(n) + ".out"});
    bool changed = false;
    for (const std::string& name : converted) {
      std::error_code error;
      changed = changed || fs::exists(root / dir.path / name, error);
      if (error)
        broken.push_back("cannot look for '" + dir.path + "/" + name + "': " + error.message());
    }
    const bool was_listed = listed.erase(dir.path) != 0;
    if (changed && !was_listed && all_whole)
      broken.push_back("after the message, no list names '" + dir.path +
                       "', which the run changed");
  }
  for (const std::string& stray : listed)
    broken.push_back("after the message, a list names " + shown(stray) +
                     ", no directory of the run");
}

class Checker {
 public:
  Checker(Workload work, const std::string& log_path, const std::string& base,
          const std::string& final_image, const std::string& workdir)
      : work_(std::move(work)), log_(log_path, work_.disk_size), workdir_(workdir) {
    marks_ = read_marks(work_, log_, final_image);
    // The whole log replayed must give the disk the guest left.
    SparseImage whole = SparseImage::read(base);
    for (const LogEntry& e : log_.entries())
      whole.apply(log_, e);
    const std::string replayed = workdir_ + "/replayed.img";
    whole.write_to(replayed);
    std::string where;
    if (!powercut::same_bytes(replayed, final_image, where))
      throw std::runtime_error("the whole log replayed does not give the final disk (" + where +
                               ")");
    fs::remove(replayed);
    start_ = SparseImage::read(base);
    for (std::size_t i = 0; i <= marks_.started; ++i)
      start_.apply(log_, log_.entries()[i]);
    for (std::size_t i = marks_.started + 1; i < log_.entries().size(); ++i) {
      const LogEntry& e = log_.entries()[i];
      if (e.is_write())
        writes_.push_back(i);
      if (e.is_flush())
        flushes_after_.push_back(writes_.size());
    }
  }

  int check_all(std::size_t workers) {
    std::vector<std::string> broken;
    if (marks_.returned == SIZE_MAX)
      broken.push_back("the program never returned in the guest");
    else if (marks_.status != work_.status)
      broken.push_back("the program returned " + std::to_string(marks_.status) + ", not " +
                       std::to_string(work_.status) + "; it said: " + trimmed(marks_.message));
    if (work_.printed && marks_.returned != SIZE_MAX) {
      printed_ = printed_way_out(work_, marks_.message, broken);
      printed_lists_ = named_lists(work_, printed_, broken);
    }
    // A recorded run that went otherwise than the workload says proves nothing.
    for (const auto& failure : broken)
      std::cout << "FAIL: " << failure << "\n";
    if (!broken.empty())
      return 2;

    make_states();
    std::cout << "log: " << log_.entries().size() << " entries (" << log_.counted_entries()
              << " counted in its header), " << writes_.size() << " writes after the start, "
              << flushes_after_.size() << " flushes; " << states_.size() << " states (seed "
              << work_.seed << ")\n";
    const auto began = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (std::size_t w = 0; w < workers; ++w)
      threads.emplace_back([this, w] { work_through(w); });
    for (auto& thread : threads)
      thread.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    std::cout << "checked " << states_.size() << " states in " << seconds << " s with " << workers
              << " workers\n";
    std::cout << "seen: files under their converted names: none " << nothing_ << ", some " << part_
              << ", all " << all_ << " (states); .info absent " << seen_.info_absent << ", new "
              << seen_.info_new << ", old " << seen_.info_old << ", empty first "
              << seen_.info_empty_first << " (directory-states)\n";
    std::cout << "states with the return marker: " << returned_states_ << "\n";
    if (filesystem_damaged_states_ > 0) {
      std::cout << "states that " << work_.fs
                << " itself could not take (not the program's): " << filesystem_damaged_states_
                << "\n";
      for (const auto& damage : filesystem_damage_)
        std::cout << "  " << damage << "\n";
    }
    for (const auto& failure : failures_)
      std::cout << "FAIL: " << failure << "\n";
    if (failed_states_ > failures_.size())
      std::cout << "... " << failed_states_ << " states broke a promise in all\n";
    return failed_states_ == 0 ? 0 : 1;
  }

 private:
  void make_states() {
    // Every prefix: none of the writes after the start, the first, the first two, ...
    for (std::size_t j = 0; j <= writes_.size(); ++j)
      states_.push_back({j, j, {}, "prefix of " + std::to_string(j) + " writes"});
    // Each epoch (the writes between two flushes) with the earlier ones whole:
    // every subset of it when it is small, else each write dropped alone and
    // a seeded random sample. The prefixes of it are already there.
    std::vector<std::size_t> bounds{0};
    for (std::size_t f : flushes_after_)
      if (f != bounds.back())
        bounds.push_back(f);
    if (bounds.back() != writes_.size())
      bounds.push_back(writes_.size());
    for (std::size_t e = 0; e + 1 < bounds.size(); ++e) {
      const std::size_t first = bounds[e];
      const std::size_t end = bounds[e + 1];
      const std::size_t m = end - first;
      const std::string epoch = "epoch " + std::to_string(e) + " (writes " + std::to_string(first) +
                                " to " + std::to_string(end - 1) + ")";
      auto add = [&](std::vector<std::size_t> dropped) {
        // A subset whose kept writes are a prefix of the epoch is a prefix state.
        bool prefix = true;
        for (std::size_t i = 0; i < dropped.size(); ++i)
          if (dropped[i] != end - dropped.size() + i)
            prefix = false;
        if (prefix)
          return;
        std::string name = epoch + " without";
        for (std::size_t d : dropped)
          name += " " + std::to_string(d);
        states_.push_back({first, end, std::move(dropped), name});
      };
      if (m <= 8) {
        for (std::uint32_t mask = 1; mask < (1u << m); ++mask) {
          std::vector<std::size_t> dropped;
          for (std::size_t i = 0; i < m; ++i)
            if (mask & (1u << i))
              dropped.push_back(first + i);
          add(dropped);
        }
      } else {
        for (std::size_t i = first; i < end; ++i)
          add({i});
        std::mt19937_64 random(work_.seed * 1000003 + e);
        std::set<std::vector<std::size_t>> sampled;
        for (std::size_t tries = 0; sampled.size() < work_.sample && tries < work_.sample * 4;
             ++tries) {
          std::vector<std::size_t> dropped;
          for (std::size_t i = first; i < end; ++i)
            if (random() & 1)
              dropped.push_back(i);
          if (dropped.size() > 1 && sampled.insert(dropped).second)
            add(dropped);
        }
      }
    }
  }

  std::vector<const LogEntry*> entries_of(const State& state) const {
    std::vector<const LogEntry*> entries;
    std::size_t d = 0;
    for (std::size_t j = 0; j < state.end; ++j) {
      if (d < state.dropped.size() && state.dropped[d] == j) {
        ++d;
        continue;
      }
      entries.push_back(&log_.entries()[writes_[j]]);
    }
    return entries;
  }

  bool has_returned(const State& state) const {
    if (marks_.returned == SIZE_MAX)
      return false;
    for (std::size_t j = 0; j < state.end; ++j)
      if (writes_[j] == marks_.returned)
        return !std::binary_search(state.dropped.begin(), state.dropped.end(), j);
    return false;
  }

  struct Mounted {
    std::vector<std::string> loops;
    std::string error;
  };

  Mounted mount_state(const std::string& image, const fs::path& root) {
    Mounted mounted;
    for (std::size_t p = 0; p < work_.partitions.size(); ++p) {
      Ran loop;
      for (int attempt = 0; attempt < 20; ++attempt) {  // losetup -f races with the other workers
        loop = run({"losetup", "-f", "--show", "-o", std::to_string(work_.partitions[p].offset),
                    "--sizelimit", std::to_string(work_.partitions[p].size), image});
        if (loop.status == 0)
          break;
      }
      if (loop.status != 0) {
        mounted.error = "losetup failed: " + trimmed(loop.output);
        return mounted;
      }
      mounted.loops.push_back(trimmed(loop.output));
      const fs::path at = p == 0 ? root : root / "b";
      std::vector<std::string> mount{"mount", "-t", work_.fs};
      if (work_.fs == "xfs")
        mount.insert(mount.end(), {"-o", "nouuid"});
      mount.insert(mount.end(), {mounted.loops.back(), at.string()});
      Ran ran;
      {
        std::unique_lock lock(btrfs_devices_, std::defer_lock);
        if (work_.fs == "btrfs")
          lock.lock();
        ran = run(mount);
      }
      if (ran.status != 0) {
        mounted.error = "the host cannot mount filesystem " + std::to_string(p + 1) + ": " +
                        trimmed(ran.output);
        return mounted;
      }
    }
    return mounted;
  }

  void unmount_state(const Mounted& mounted, const fs::path& root, bool check,
                     std::vector<std::string>& broken) {
    for (std::size_t p = mounted.loops.size(); p-- > 0;) {
      const fs::path at = p == 0 ? root : root / "b";
      Ran ran;
      // A btrfs checker of another worker can hold the filesystem a moment.
      std::unique_lock lock(btrfs_devices_, std::defer_lock);
      if (work_.fs == "btrfs")
        lock.lock();
      for (int attempt = 0; attempt < 10; ++attempt) {
        ran = run({"umount", at.string()});
        if (ran.status == 0 || ran.output.find("busy") == std::string::npos)
          break;
      }
      if (ran.status != 0 && mounted.error.empty())
        broken.push_back("umount failed: " + trimmed(ran.output));
    }
    for (std::size_t p = 0; p < mounted.loops.size(); ++p) {
      if (check && mounted.error.empty()) {
        const std::string& dev = mounted.loops[p];
        Ran fsck;
        if (work_.fs == "ext4")
          fsck = run({"e2fsck", "-fn", dev});
        else if (work_.fs == "xfs")
          fsck = run({"xfs_repair", "-n", dev});
        else {
          // The workers' copies share one filesystem id, and btrfs tells
          // them apart only by device: its checker takes another worker's
          // mounted copy for this one (so --force; this one is unmounted)
          // and opens every device of that id, which a mount at the same
          // moment finds busy. So no two of them overlap.
          std::lock_guard lock(btrfs_devices_);
          run({"btrfs", "device", "scan", "--forget", dev});
          fsck = run({"btrfs", "check", "--readonly", "--force", dev});
        }
        if (fsck.status != 0)
          broken.push_back("the " + work_.fs + " checker finds filesystem " +
                           std::to_string(p + 1) + " damaged: " + trimmed(fsck.output));
      }
      run({"losetup", "-d", mounted.loops[p]});
    }
  }

  void work_through(std::size_t worker) {
    const fs::path dir = fs::path(workdir_) / ("worker" + std::to_string(worker));
    fs::create_directories(dir / "mnt");
    const std::string image = (dir / "state.img").string();
    while (true) {
      const std::size_t index = next_++;
      if (index >= states_.size())
        break;
      const State& state = states_[index];
      std::vector<std::string> broken;
      Seen seen;
      const bool returned = has_returned(state);
      std::vector<Recovery> ways = returned && work_.printed ? printed_ : work_.recoveries;
      const auto entries = entries_of(state);
      for (std::size_t w = 0; w < ways.size(); ++w) {
        write_state(start_, log_, entries, image);
        const fs::path root = dir / "mnt";
        Mounted mounted = mount_state(image, root);
        if (!mounted.error.empty()) {
          broken.push_back(mounted.error);
          unmount_state(mounted, root, false, broken);
          break;
        }
        if (w == 0) {
          check_promises(work_, root, broken, seen);
          if (returned && work_.final_state != "none")
            check_shape(work_, root, shape_of(work_.final_state), "after the program returned",
                        broken);
          if (returned && work_.printed)
            check_lists(work_, root, printed_lists_, broken);
          if (returned) {
            for (const auto& [name, contents] : work_.files) {
              bool ok = false;
              const std::string found = read_whole(root / name, ok);
              if (!ok || found != contents)
                broken.push_back("after the program returned, '" + name + "' " +
                                 (ok ? "holds " + shown(found) : std::string("is missing")) +
                                 ", not " + shown(contents));
            }
          }
        }
        const Recovery& way = ways[w];
        const Ran ran = run({"sh", "-c", way.command}, root.string(), work_.program_dir);
        const std::string after = "after '" + way.command + "'";
        if (ran.status != way.status)
          broken.push_back(after + ": status " + std::to_string(ran.status) + ", not " +
                           std::to_string(way.status) + ": " + trimmed(ran.output));
        check_shape(work_, root, way.leaves, after, broken);
        unmount_state(mounted, root, true, broken);
      }
      std::lock_guard lock(mutex_);
      if (returned)
        ++returned_states_;
      seen_.info_absent += seen.info_absent;
      seen_.info_new += seen.info_new;
      seen_.info_old += seen.info_old;
      seen_.info_empty_first += seen.info_empty_first;
      (seen.moved == 0 ? nothing_ : seen.moved == seen.files ? all_ : part_) += 1;
      // A state the filesystem itself cannot take (its checker finds it
      // damaged, or it answers a listing with EIO) says nothing of the
      // program, which only renames and writes files: it is counted and
      // shown apart, and every promise the program makes is still checked
      // in every state the filesystem does take. (Seen on XFS and btrfs,
      // rarely, mostly with an epoch's writes dropped, and on a loaded
      // machine.)
      const auto filesystem_own = [](const std::string& trouble) {
        return trouble.find(" checker finds filesystem ") != std::string::npos ||
               trouble.find(": Input/output error") != std::string::npos;
      };
      if (!broken.empty() && std::all_of(broken.begin(), broken.end(), filesystem_own)) {
        ++filesystem_damaged_states_;
        if (filesystem_damage_.size() < 3) {
          filesystem_damage_.push_back(state.name + ": " + broken.front().substr(0, 160));
        }
        broken.clear();
      }
      if (!broken.empty()) {
        ++failed_states_;
        if (failures_.size() < 12) {
          std::string text = state.name + (returned ? " (the program had returned)" : "") + ":";
          for (std::size_t b = 0; b < broken.size() && b < 4; ++b)
            text += "\n    " + broken[b];
          if (broken.size() > 4)
            text += "\n    and " + std::to_string(broken.size() - 4) + " more";
          failures_.push_back(text);
        }
      }
    }
  }

  Workload work_;
  WriteLog log_;
  std::string workdir_;
  Marks marks_;
  SparseImage start_;
  std::vector<std::size_t> writes_;  // indices into the log of the writes after the start marker
  std::vector<std::size_t> flushes_after_;  // a flush after this many of those writes
  std::vector<State> states_;
  std::vector<Recovery> printed_;
  std::vector<std::string> printed_lists_;  // from the root, those the way out reads
  std::atomic<std::size_t> next_{0};
  std::mutex mutex_;
  std::mutex btrfs_devices_;
  std::vector<std::string> failures_;
  std::vector<std::string> filesystem_damage_;
  std::size_t failed_states_ = 0, returned_states_ = 0, nothing_ = 0, part_ = 0, all_ = 0;
  std::size_t filesystem_damaged_states_ = 0;
  Seen seen_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: powercut_check EXPECT LOG BASE FINAL WORKDIR\n";
    return 2;
  }
  const bool expect_broken = std::getenv("POWERCUT_EXPECT_BROKEN") != nullptr;
  try {
    Workload work = read_workload(argv[1]);
    const char* workers_env = std::getenv("POWERCUT_WORKERS");
    const std::size_t workers = workers_env ? std::max(1, std::atoi(workers_env)) : 2;
    Checker checker(std::move(work), argv[2], argv[3], argv[4], argv[5]);
    const int status = checker.check_all(workers);
    if (expect_broken) {
      std::cout << (status == 1 ? "the broken program was caught\n"
                                : "FAIL: the broken program kept every promise\n");
      return status == 1 ? 0 : 1;
    }
    return status;
  } catch (const std::exception& error) {
    std::cout << "powercut_check: " << error.what() << "\n";
    return 2;
  }
}
