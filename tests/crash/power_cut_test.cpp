// Runs cut short by a power cut after every step they make, in every state
// the model of README.md allows there: the same command run again with
// --resume must finish the work, and an undo with --resume must bring back
// the original files, in every directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "captured_run.h"
#include "fake_disk.h"
#include "forgetful_disk.h"

namespace pairconv::crash {
namespace {

using pairconv::testing::CapturedRun;
using pairconv::testing::converted_tree;
using pairconv::testing::original_tree;

// The directory a run without operands is given a disk in.
constexpr const char* kOneDirectory = "dir";

// Past this many states at one cut a run is too large for the table: it
// is to be made smaller, not sampled.
constexpr std::size_t kMostStates = 5000;
// The failures told in full for a run; the rest are only counted.
constexpr int kFailuresTold = 5;

// `tree` with each file of `renames` under its new name.
Tree moved(Tree tree, const std::vector<std::pair<std::string, std::string>>& renames) {
  for (const auto& [from, to] : renames) {
    tree[to] = tree.at(from);
    tree.erase(from);
  }
  return tree;
}

Tree plus(Tree tree, const Tree& more) {
  tree.insert(more.begin(), more.end());
  return tree;
}

// The directory of the volume where the lists a run writes go, and are
// read from: the working directory, never one worked in.
constexpr const char* kWorkingDirectory = ".";

// --files0-from reads the lists the volume holds in the working directory.
class ListsOnVolume : public NameFiles {
 public:
  explicit ListsOnVolume(const Volume& volume) : volume_(volume) {}
  SysError read_all(const std::string& path, std::string& contents) override {
    const Layout now = volume_.now();
    const auto here = now.find(kWorkingDirectory);
    if (here == now.end() || !here->second.contains(path)) {
      return ENOENT;
    }
    contents = here->second.at(path);
    return 0;
  }
  [[nodiscard]] std::vector<std::string> new_list_directories() const override { return {""}; }
  [[nodiscard]] std::string describe_error(SysError error) const override {
    return std::strerror(error);
  }

 private:
  const Volume& volume_;
};

CapturedRun run_on(Volume& volume, const std::vector<std::string>& arguments,
                   StopRequests* stop_requests = nullptr) {
  pairconv::testing::StopOnFlag no_requests;
  ListsOnVolume lists(volume);
  const std::unique_ptr<Disk> disk = volume.disk_in(kOneDirectory);
  return pairconv::testing::run_captured(
      arguments, {.disk = *disk,
                  .new_disk = volume.new_disk(),
                  .stop_requests = stop_requests != nullptr ? *stop_requests : no_requests,
                  .name_files = &lists,
                  .conventions = kPosixConventions,
                  .in = nullptr,
                  .out = nullptr,
                  .err = nullptr});
}

// The directories worked in, without the working directory's lists.
Layout worked_in(Layout layout) {
  layout.erase(kWorkingDirectory);
  return layout;
}

std::string command_line(const std::vector<std::string>& arguments) {
  std::string line = "pairconv";
  for (const std::string& argument : arguments) {
    line += " " + argument;
  }
  return line;
}

enum class End { kConverted, kOriginal };

struct Row {
  std::string name;
  std::vector<std::string> options;
  End end;
  int count;  // the pairs of each directory
  Layout start;
  std::vector<std::string> jobs = {};  // -jN (and -C DIR), kept by every way out
  std::map<std::string, std::uint64_t> devices = {};
  std::string under = {};  // the directory -C names, which the operands are in
  // The run is asked to stop once it has made this many renames of pairs
  // (0: never), and then prints the way out.
  int stop_after_renames = 0;
  bool failing_sync = false;  // every sync the run asks for fails

  // The directories named, none for a run in the one directory.
  [[nodiscard]] std::vector<std::string> operands() const {
    std::vector<std::string> names;
    if (!start.contains(kOneDirectory)) {
      for (const auto& entry : start) {
        if (entry.first != kWorkingDirectory) {
          names.push_back(under.empty() ? entry.first : entry.first.substr(under.size() + 1));
        }
      }
    }
    return names;
  }
  // `arguments` after the jobs and before the directories.
  [[nodiscard]] std::vector<std::string> with(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), jobs.begin(), jobs.end());
    const std::vector<std::string> names = operands();
    arguments.insert(arguments.end(), names.begin(), names.end());
    return arguments;
  }
  [[nodiscard]] std::vector<std::string> command() const { return with(options); }
  [[nodiscard]] Layout ended(End as) const {
    Layout layout;
    for (const auto& entry : worked_in(start)) {
      layout[entry.first] = as == End::kConverted ? converted_tree(count) : original_tree(count);
    }
    return layout;
  }
  [[nodiscard]] int status() const { return stop_after_renames > 0 ? 130 : failing_sync ? 1 : 0; }
};

// A command to run after the power cut, and where it must leave the files.
struct WayOut {
  std::vector<std::string> arguments;
  End end;
  // Whether it may refuse, saying how to give the count (an undo told its
  // count by a manifest a crash left empty or never wrote), before
  // --count=auto takes over.
  bool may_ask_for_the_count = false;
};

std::vector<WayOut> ways_out(const Row& row) {
  std::vector<std::string> again = row.options;
  if (std::find(again.begin(), again.end(), "--resume") == again.end()) {
    again.emplace_back("--resume");
  }
  const WayOut roll_back{row.with({"--undo", "--resume", "--count=auto"}), End::kOriginal};
  if (row.end == End::kConverted) {
    return {{row.with(again), End::kConverted},
            roll_back,
            {row.with({"--undo", "--resume"}), End::kOriginal, true}};
  }
  return {{row.with(again), End::kOriginal, true},
          roll_back,
          {row.with({"--resume", "--count=" + std::to_string(row.count)}), End::kConverted}};
}

// What is wrong with the way out, taken on `volume`; nothing when it got
// where it should. `commands` tells what was run.
std::string try_way_out(const Row& row, const WayOut& way, Volume& volume, std::string& commands) {
  commands = "`" + command_line(way.arguments) + "`";
  CapturedRun outcome = run_on(volume, way.arguments);
  std::string trail = "`" + command_line(way.arguments) + "` ended with " +
                      std::to_string(outcome.status) + ", saying:\n" + outcome.err;
  if (outcome.status != 0 && way.may_ask_for_the_count &&
      outcome.err.find("--count") != std::string::npos) {
    const std::vector<std::string> by_count = row.with({"--undo", "--resume", "--count=auto"});
    outcome = run_on(volume, by_count);
    commands += " then `" + command_line(by_count) + "`";
    trail += "then `" + command_line(by_count) + "` ended with " + std::to_string(outcome.status) +
             ", saying:\n" + outcome.err;
  }
  const Layout left = worked_in(volume.now());
  if (outcome.status != 0 || left != row.ended(way.end)) {
    return trail + "and left:\n" + describe(left);
  }
  if (volume.count_states(volume.log().size()) != 1) {
    return trail + "and ended without making it durable";
  }
  return "";
}

// The words of a printed command, as sh reads them: our names hold no
// character that needs more than single quotes.
std::vector<std::string> words_of(const std::string& command) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  bool in_word = false;
  for (const char c : command) {
    if (c == '\'') {
      quoted = !quoted;
      in_word = true;
    } else if (c == ' ' && !quoted) {
      if (in_word) {
        words.push_back(word);
      }
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) {
    words.push_back(word);
  }
  return words;
}

// The commands a stopped run printed after `label` ("to finish: "), each a
// pairconv's arguments; none when it printed none.
std::vector<std::vector<std::string>> printed_commands(const std::string& err,
                                                       const std::string& label) {
  const std::string start = "pairconv: " + label + "pairconv ";
  const std::size_t from = err.find(start);
  if (from == std::string::npos) {
    return {};
  }
  std::string line = err.substr(from + start.size() - std::string("pairconv ").size());
  line = line.substr(0, line.find('\n'));
  std::vector<std::vector<std::string>> commands;
  for (std::size_t at = 0; at != std::string::npos;) {
    const std::size_t next = line.find(" && ", at);
    std::vector<std::string> words =
        words_of(line.substr(at, next == std::string::npos ? next : next - at));
    words.erase(words.begin());  // pairconv
    commands.push_back(std::move(words));
    at = next == std::string::npos ? next : next + 4;
  }
  return commands;
}

// Runs each of `commands` on `volume` while the one before succeeded; what
// is wrong when they did not bring it to `end`, else nothing.
std::string try_printed(const Row& row, const std::vector<std::vector<std::string>>& commands,
                        End end, Volume& volume) {
  std::string trail;
  for (const std::vector<std::string>& arguments : commands) {
    const CapturedRun outcome = run_on(volume, arguments);
    trail += "the printed `" + command_line(arguments) + "` ended with " +
             std::to_string(outcome.status) + ", saying:\n" + outcome.err;
    if (outcome.status != 0) {
      return trail + "and left:\n" + describe(volume.now());
    }
  }
  if (worked_in(volume.now()) != row.ended(end)) {
    return trail + "and left:\n" + describe(volume.now());
  }
  return "";
}

std::string cut_point(const std::vector<Step>& log, std::size_t cut) {
  if (cut == 0) {
    return "before the first of " + std::to_string(log.size()) + " steps";
  }
  return "after step " + std::to_string(cut) + " of " + std::to_string(log.size()) + " (" +
         describe(log[cut - 1]) + ")";
}

// A state a power cut may leave, and how it came about.
struct CutState {
  Layout state;
  std::string how;
};

// Adds to `found` each state a power cut may leave at some cut of what
// `commands` did on `volume`, when `tried` lacks it; `before` tells how the
// volume came to be where they started.
void add_cut_states(const Volume& volume, const std::string& commands, const std::string& before,
                    std::set<Layout>& tried, std::vector<CutState>& found) {
  const std::vector<Step> log = volume.log();
  std::string steps;
  for (const Step& step : log) {
    steps += "    " + describe(step) + "\n";
  }
  for (std::size_t cut = 0; cut <= log.size(); ++cut) {
    ASSERT_LE(volume.count_states(cut), kMostStates) << before << cut_point(log, cut);
    volume.each_state(cut, [&](const Layout& state) {
      if (tried.insert(state).second) {
        found.push_back({state, before + commands + ", whose steps are\n" + steps +
                                    "  had a power cut " + cut_point(log, cut) + ", leaving:\n" +
                                    describe(state)});
      }
    });
  }
}

// The run itself ends where it should, and leaves nothing open to a power
// cut once it has reported. Then a power cut after each of its steps, in
// each state the model allows there, leaves a state from which each way
// out gets where it should; in one directory, where the states are few,
// so must each way out from a state a second power cut left while the
// first way out was taken. A state is tried once, wherever it is met.
void check_every_cut(const Row& row) {
  Volume volume(row.start, row.devices);
  pairconv::testing::StopOnFlag requests;
  int renames = 0;
  if (row.stop_after_renames > 0) {
    volume.on_change([&](const Step& step) {
      if (step.kind == Step::Kind::kRename && !step.name.starts_with(".info") &&
          ++renames == row.stop_after_renames) {
        requests.stop = true;
      }
    });
  }
  if (row.failing_sync) {
    volume.fail_syncs();
  }
  const CapturedRun run = run_on(volume, row.command(), &requests);
  volume.on_change(nullptr);
  ASSERT_EQ(run.status, row.status()) << command_line(row.command()) << "\n" << run.err;
  if (row.failing_sync) {
    EXPECT_NE(run.err.find("cannot make the changes"), std::string::npos) << run.err;
  } else {
    EXPECT_EQ(volume.count_states(volume.log().size()), 1U)
        << "the run reported with changes not yet durable";
  }
  if (row.stop_after_renames == 0) {
    ASSERT_EQ(worked_in(volume.now()), row.ended(row.end)) << describe(volume.now());
  }
  // What a stopped run printed takes every state it may leave once it has
  // reported (its lists too) to where it says.
  int failures = 0;
  if (row.stop_after_renames > 0) {
    const auto roll_back = printed_commands(run.err, "to roll back: ");
    auto finish = printed_commands(run.err, "to finish: ");
    if (finish.empty()) {
      finish.push_back(ways_out(row).front().arguments);
    }
    EXPECT_FALSE(roll_back.empty()) << run.err;
    // Names too long for a screen go through a list, which must be there.
    EXPECT_EQ(run.err.find("--files0-from=") != std::string::npos, row.name.ends_with("AList"))
        << run.err;
    const End back = row.end == End::kConverted ? End::kOriginal : End::kConverted;
    volume.each_state(volume.log().size(), [&](const Layout& state) {
      for (const auto& [commands, end] : {std::pair{roll_back, back}, std::pair{finish, row.end}}) {
        Volume after(state, row.devices);
        const std::string trouble = try_printed(row, commands, end, after);
        if (!trouble.empty() && ++failures <= kFailuresTold) {
          ADD_FAILURE() << "after `" << command_line(row.command()) << "` said\n"
                        << run.err << "a power cut left:\n"
                        << describe(state) << trouble;
        }
      }
    });
  }

  std::set<Layout> tried;
  std::vector<CutState> first;
  add_cut_states(volume, "`" + command_line(row.command()) + "`", "", tried, first);
  const bool cut_again = row.operands().empty();
  std::vector<CutState> second;
  const auto try_each_way_out = [&](const CutState& cut, bool cut_way_out) {
    for (const WayOut& way : ways_out(row)) {
      Volume after(cut.state, row.devices);
      std::string commands;
      const std::string trouble = try_way_out(row, way, after, commands);
      if (!trouble.empty() && ++failures <= kFailuresTold) {
        ADD_FAILURE() << cut.how << trouble;
      }
      if (cut_way_out) {
        add_cut_states(after, commands, cut.how + "then ", tried, second);
      }
    }
  };
  for (const CutState& cut : first) {
    try_each_way_out(cut, cut_again);
  }
  for (const CutState& cut : second) {
    try_each_way_out(cut, false);
  }
  EXPECT_EQ(failures, 0) << "ways out that failed, from " << tried.size() << " states";
  std::printf("%s: %zu states after a power cut in the run", row.name.c_str(), first.size());
  if (cut_again) {
    std::printf(", %zu more after a second in a way out", second.size());
  }
  std::printf("; %zu ways out from each\n", ways_out(row).size());
}

// Each run in the table once with one job and once with two, where it
// works in several directories; the directories on two filesystems, so
// that each must be synced.
std::vector<Row> table() {
  const std::map<std::string, std::uint64_t> two_filesystems = {{"a", 1}, {"b", 1}, {"c", 2}};
  const Layout archive = {
      {"a", original_tree(2)}, {"b", original_tree(2)}, {"c", original_tree(2)}};
  const Layout converted_archive = {
      {"a", converted_tree(2)}, {"b", converted_tree(2)}, {"c", converted_tree(2)}};
  // Stopped in a after its first pair, b not started, c stopped before its
  // manifest.
  const Layout half_done = {
      {"a", moved(original_tree(2), {{"1.in", ".1.in"}, {"1.ans", ".1.out"}})},
      {"b", original_tree(2)},
      {"c", moved(converted_tree(2), {{".info", ".info.tmp.99.0"}})}};
  std::vector<Row> rows = {
      {"OneDirectory", {"-c", "3"}, End::kConverted, 3, {{kOneDirectory, original_tree(3)}}},
      {"OneDirectoryUndo", {"--undo"}, End::kOriginal, 3, {{kOneDirectory, converted_tree(3)}}},
      // Stopped within pair 1, with the temporary manifest of an earlier run.
      {"OneDirectoryResume",
       {"--resume", "--count=auto"},
       End::kConverted,
       3,
       {{kOneDirectory,
         plus(moved(original_tree(3), {{"1.in", ".1.in"}}), {{".info.tmp.7.0", "3\n"}})}}},
      // An undo stopped after pair 1.
      {"OneDirectoryUndoResume",
       {"--undo", "--resume"},
       End::kOriginal,
       3,
       {{kOneDirectory, moved(converted_tree(3), {{".1.in", "1.in"}, {".1.out", "1.ans"}})}}},
  };
  for (const char* jobs : {"-j1", "-j2"}) {
    const auto archive_row = [&](const std::string& name, std::vector<std::string> options, End end,
                                 const Layout& start) {
      rows.push_back({name + (jobs == std::string("-j1") ? "OneJob" : "TwoJobs"),
                      std::move(options),
                      end,
                      2,
                      start,
                      {jobs},
                      two_filesystems});
    };
    archive_row("Archive", {"-c", "2"}, End::kConverted, archive);
    archive_row("ArchiveUndo", {"--undo"}, End::kOriginal, converted_archive);
    archive_row("ArchiveResume", {"--resume", "-c", "2"}, End::kConverted, half_done);
  }
  // Stopped in b: the way out printed as commands, and, for names too long
  // for a screen, through a list in the working directory.
  const std::string long_name(700, 'x');
  rows.push_back(
      {.name = "ArchiveStoppedPrintsTheCommands",
       .options = {"-c", "2"},
       .end = End::kConverted,
       .count = 2,
       .start = {{"a", original_tree(2)}, {"b", original_tree(2)}, {"c", original_tree(2)}},
       .jobs = {"-j1"},
       .devices = two_filesystems,
       .stop_after_renames = 5});
  rows.push_back({.name = "ArchiveStoppedGoesThroughAList",
                  .options = {"-c", "2"},
                  .end = End::kConverted,
                  .count = 2,
                  .start = {{kWorkingDirectory, {}},
                            {long_name + "a", original_tree(2)},
                            {long_name + "b", original_tree(2)},
                            {long_name + "c", original_tree(2)}},
                  .jobs = {"-j1"},
                  .devices = {{kWorkingDirectory, 3}, {long_name + "c", 2}},
                  .stop_after_renames = 5});
  rows.push_back({.name = "ArchiveUnderTheDirectoryOption",
                  .options = {"-c", "2"},
                  .end = End::kConverted,
                  .count = 2,
                  .start = {{"top/a", original_tree(2)}, {"top/b", original_tree(2)}},
                  .jobs = {"-j2", "-C", "top"},
                  .devices = {{"top/a", 1}, {"top/b", 2}},
                  .under = "top"});
  // A disk that cannot be synced: the run never says it is done.
  rows.push_back({.name = "ArchiveWhoseSyncFails",
                  .options = {"-c", "2"},
                  .end = End::kConverted,
                  .count = 2,
                  .start = {{"a", original_tree(2)}, {"b", original_tree(2)}},
                  .jobs = {"-j1"},
                  .failing_sync = true});
  return rows;
}

void PrintTo(const Row& row, std::ostream* out) {
  *out << row.name;
}

class PowerCut : public ::testing::TestWithParam<Row> {};

// Each run of the table a test of its own, named for it.
TEST_P(PowerCut, EveryStateLeavesAWayOut) {
  check_every_cut(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Runs, PowerCut, ::testing::ValuesIn(table()),
                         [](const ::testing::TestParamInfo<Row>& info) { return info.param.name; });

}  // namespace
}  // namespace pairconv::crash
