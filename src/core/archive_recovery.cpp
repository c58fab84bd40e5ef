#include "archive_recovery.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "recovery_steps.h"
#include "text_writer.h"
#include "wording.h"

namespace pairconv {

namespace {

// Commands that each run pairconv with one set of options over a list of
// directories, kept in the order their options first came, joined so that
// each runs only when the one before succeeded.
class CommandGroups {
 public:
  CommandGroups(const std::optional<std::string>& directory, const SourceNaming& naming,
                ShellFamily family)
      : family_(family) {
    if (directory) {
      if (const auto in_quotes = quote_for_shell(*directory, family)) {
        program_ += " -C " + *in_quotes;
      } else {
        directory_unquotable_ = true;
      }
    }
    program_ += naming_option_for_shell(naming, family).value_or("");
  }

  // Adds `name` to the command of `steps` (each of which becomes one
  // pairconv, joined by &&); a name no quoting keeps is left out.
  void add(const std::vector<std::string>& steps, const std::string& name) {
    const auto in_quotes = quote_for_shell(name, family_);
    if (!in_quotes) {
      return;
    }
    // The whole list of steps is compared, so directories share a command only when every step has
    // the same options. The search is linear in the number of groups, not of directories.
    const auto group = std::find_if(groups_.begin(), groups_.end(), [&](const Group& candidate) {
      return candidate.steps == steps;
    });
    if (group != groups_.end()) {
      group->names += " " + *in_quotes;
    } else {
      groups_.push_back({steps, " " + *in_quotes});
    }
  }

  [[nodiscard]] bool empty() const { return groups_.empty(); }

  // A group with steps A and B over names a and b becomes "pairconv A -- a b && pairconv B -- a
  // b": the first step covers all its names before the second begins. Steps bring their own
  // leading space, since nothing is put between the program and them.
  [[nodiscard]] std::string text() const {
    std::string command;
    for (const Group& group : groups_) {
      for (const std::string& step : group.steps) {
        command += (command.empty() ? "" : " && ") + program_ + step + " --" + group.names;
      }
    }
    return command;
  }

  [[nodiscard]] bool directory_unquotable() const { return directory_unquotable_; }

 private:
  struct Group {
    std::vector<std::string> steps;  // cppcheck-suppress unusedStructMember
    std::string names;               // cppcheck-suppress unusedStructMember
  };
  ShellFamily family_;
  std::string program_ = kProgram;
  bool directory_unquotable_ = false;
  std::vector<Group> groups_;
};

}  // namespace

namespace {

// "interrupted after 3 of 10 directories; stopped in 'a' after 7 of 60
// renames", naming at most a few of the directories in progress.
std::string how_far(const StoppedArchive& run) {
  constexpr int kMostNamed = 3;
  std::int64_t done = 0;
  std::int64_t unnamed = 0;
  int named = 0;
  std::string in_progress;
  for (const TouchedDirectory& touched : run.touched) {
    if (!touched.in_progress) {
      ++done;
    } else if (named == kMostNamed) {
      ++unnamed;
    } else {
      // A pair takes two renames, so a count of 30 is told as "of 60 renames". The count is
      // widened before it is doubled, so the product cannot overflow an int.
      ++named;
      in_progress += std::string(in_progress.empty() ? "; stopped in " : ", ") +
                     quoted(touched.name) + " after " + with_thousands(touched.renames_tried) +
                     " of " + with_thousands(2 * std::int64_t{touched.count}) + " renames";
    }
  }
  if (unnamed > 0) {
    in_progress += " and " + with_thousands(unnamed) + " more";
  }
  std::string line = "interrupted after " + with_thousands(done) + " of " +
                     with_thousands(run.directories) + " directories" + in_progress;
  if (run.dry_run) {
    line += "; nothing was changed";
  }
  return line;
}

std::string program_in(const std::optional<std::string>& directory, const SourceNaming& naming,
                       ShellFamily family) {
  std::string program = kProgram;
  if (directory) {
    if (const auto in_quotes = quote_for_shell(*directory, family)) {
      program += " -C " + *in_quotes;
    }
  }
  return program + naming_option_for_shell(naming, family).value_or("");
}

constexpr const char* kSameCommandFinishes = "or run the same command again with --resume";

}  // namespace

std::string unfinished_list(const StoppedArchive& run) {
  std::string names;
  for (const TouchedDirectory& touched : run.touched) {
    if (touched.in_progress) {
      names += touched.name;
      names += '\0';
    }
  }
  for (const std::string& name : run.not_started) {
    names += name;
    names += '\0';
  }
  return names;
}

std::int64_t unfinished_count(const StoppedArchive& run) {
  return static_cast<std::int64_t>(run.not_started.size()) +
         std::count_if(run.touched.begin(), run.touched.end(),
                       [](const TouchedDirectory& touched) { return touched.in_progress; });
}

// Three limits must hold together: the number of lines, their total size and the size of each
// line. Sizes are in bytes, so a name in UTF-8 may count for more than the characters it shows.
bool fits_a_screen(const std::vector<std::string>& lines) {
  std::size_t characters = 0;
  std::for_each(lines.begin(), lines.end(),
                [&](const std::string& line) { characters += line.size(); });
  return lines.size() <= kMostWayOutLines && characters <= kMostWayOutCharacters &&
         std::all_of(lines.begin(), lines.end(),
                     [](const std::string& line) { return line.size() <= kLongestCommand; });
}

std::vector<RollBackGroup> roll_back_groups(const StoppedArchive& run, bool by_manifest) {
  std::vector<RollBackGroup> groups;
  for (const TouchedDirectory& touched : run.touched) {
    if (!touched.changed) {
      continue;
    }
    std::vector<std::string> steps =
        by_manifest && !run.undo && touched.clean && !touched.in_progress
            ? std::vector<std::string>{" --undo --resume"}
            : pass_way_out(run.undo, touched.count, touched.last_pair_moved, touched.recorded)
                  .roll_back;
    if (steps.empty()) {
      continue;
    }
    auto group = std::find_if(groups.begin(), groups.end(), [&](const RollBackGroup& candidate) {
      return candidate.steps == steps;
    });
    if (group == groups.end()) {
      group = groups.insert(groups.end(), RollBackGroup{.steps = std::move(steps)});
    }
    group->names += touched.name;
    group->names += '\0';
    ++group->directories;
  }
  return groups;
}

std::vector<std::string> archive_interruption_message_by_list(const StoppedArchive& run,
                                                              ShellFamily family,
                                                              const RollBackLists& lists) {
  std::vector<std::string> lines{how_far(run)};
  if (run.dry_run) {
    return lines;
  }
  const auto unfinished =
      lists.unfinished_path ? quote_for_shell(*lists.unfinished_path, family) : std::nullopt;
  const std::int64_t left = unfinished_count(run);
  if (left == 0) {
    lines.emplace_back("nothing is left to finish");
  } else if (unfinished) {
    lines.push_back("to finish: " + program_in(run.directory, run.naming, family) +
                    (run.undo ? " --undo" : "") + " --resume" +
                    (run.count_option.empty() ? "" : " " + run.count_option) +
                    " --files0-from=" + *unfinished);
    // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "(" + string.
    std::string listed(1, '(');
    listed += quoted(*lists.unfinished_path) + " lists " +
              (left == 1 ? std::string("the directory")
                         : "the " + with_thousands(left) + " directories") +
              " not finished, for --files0-from)";
    lines.push_back(std::move(listed));
  } else {
    lines.emplace_back(run.directories_from_input
                           ? "to finish: run the same command again with --resume, given the "
                             "same directories"
                           : "to finish: run the same command again with --resume");
  }
  const std::int64_t changed = std::accumulate(
      lists.groups.begin(), lists.groups.end(), std::int64_t{0},
      [](std::int64_t sum, const RollBackGroup& group) { return sum + group.directories; });
  std::string command;
  std::string named;
  bool unquotable = false;
  for (std::size_t index = 0; index < lists.paths.size() && index < lists.groups.size(); ++index) {
    const auto path = quote_for_shell(lists.paths[index], family);
    unquotable = unquotable || !path;
    named += (named.empty()                     ? ""
              : index + 1 == lists.paths.size() ? " and "
                                                : ", ") +
             quoted(lists.paths[index]);
    for (const std::string& step : lists.groups[index].steps) {
      command += (command.empty() ? "" : " && ") + program_in(run.directory, run.naming, family) +
                 step + " --files0-from=" + path.value_or("");
    }
  }
  if (changed == 0) {
    lines.emplace_back("nothing to roll back");
  } else if (!lists.error.empty()) {
    lines.push_back("cannot write the list of the directories changed, to roll them back: " +
                    lists.error);
  } else if (!unquotable) {
    lines.push_back("to roll back: " + command);
    // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "(" + string.
    std::string listed(1, '(');
    listed += named + (lists.paths.size() == 1 ? " lists " : " list ") +
              (changed == 1 ? std::string("the directory")
                            : "the " + with_thousands(changed) + " directories") +
              " this run changed, for --files0-from)";
    lines.push_back(std::move(listed));
  } else {
    lines.push_back("the directories this run changed are listed in " + named +
                    ", which no quoting keeps in this shell");
  }
  if (run.directory && !quote_for_shell(*run.directory, family)) {
    lines.emplace_back("no quoting of " + quoted(*run.directory) +
                       " is safe to paste into this shell, so run these in that directory");
  }
  if (const std::string left_out = naming_left_out(run.naming, family); !left_out.empty()) {
    lines.push_back(left_out);
  }
  return lines;
}

std::vector<std::string> archive_interruption_message(const StoppedArchive& run,
                                                      ShellFamily family) {
  std::vector<std::string> lines{how_far(run)};
  if (run.dry_run) {
    return lines;
  }
  const std::string undo = run.undo ? " --undo" : "";
  CommandGroups forward(run.directory, run.naming, family);
  CommandGroups backward(run.directory, run.naming, family);
  for (const TouchedDirectory& touched : run.touched) {
    if (touched.in_progress) {
      forward.add(
          {pass_way_out(run.undo, touched.count, touched.last_pair_moved, touched.recorded).finish},
          touched.name);
    }
  }
  for (const RollBackGroup& group : roll_back_groups(run)) {
    for (std::string_view names = group.names; !names.empty();) {
      const std::size_t end = names.find('\0');
      backward.add(group.steps, std::string(names.substr(0, end)));
      names.remove_prefix(end + 1);
    }
  }
  const std::string not_started_options =
      undo + " --resume" + (run.count_option.empty() ? "" : " " + run.count_option);
  for (const std::string& name : run.not_started) {
    forward.add({not_started_options}, name);
  }
  // A directory no quoting keeps is left out of the commands, and gets its
  // own steps by hand, run inside it.
  std::vector<std::string> by_hand;
  bool finish_by_hand = false;
  bool roll_back_by_hand = false;
  const std::string program_inside =
      kProgram + naming_option_for_shell(run.naming, family).value_or("");
  const auto say_by_hand = [&](const std::string& name, const std::string& finish,
                               const std::vector<std::string>& roll_back) {
    if (quote_for_shell(name, family)) {
      return;
    }
    std::string steps;
    if (!finish.empty()) {
      steps += program_inside + finish + " to finish";
      finish_by_hand = true;
    }
    std::string back;
    for (const std::string& step : roll_back) {
      back += back.empty() ? "" : " && ";
      back += program_inside;
      back += step;
    }
    if (!back.empty()) {
      steps += (steps.empty() ? "" : ", ") + back + " to roll back";
      roll_back_by_hand = true;
    }
    by_hand.push_back("no quoting of " + quoted(name) +
                      " is safe to paste into this shell, so it is left out of these" +
                      (steps.empty() ? "" : "; in it, run " + steps));
  };
  for (const TouchedDirectory& touched : run.touched) {
    const PassWayOut steps =
        pass_way_out(run.undo, touched.count, touched.last_pair_moved, touched.recorded);
    say_by_hand(touched.name, touched.in_progress ? steps.finish : "",
                touched.changed ? steps.roll_back : std::vector<std::string>{});
  }
  for (const std::string& name : run.not_started) {
    say_by_hand(name, not_started_options, {});
  }
  lines.push_back(!forward.empty() ? "to finish: " + forward.text()
                  : finish_by_hand ? "to finish: in the directory named below"
                                   : "nothing is left to finish");
  if ((!forward.empty() || finish_by_hand) && !run.directories_from_input) {
    lines.emplace_back(kSameCommandFinishes);
  }
  lines.push_back(!backward.empty()   ? "to roll back: " + backward.text()
                  : roll_back_by_hand ? "to roll back: in the directory named below"
                                      : "nothing to roll back");
  if (forward.directory_unquotable()) {
    lines.emplace_back("no quoting of " + quoted(*run.directory) +
                       " is safe to paste into this shell, so run these in that directory");
  }
  if (const std::string left_out = naming_left_out(run.naming, family); !left_out.empty()) {
    lines.push_back(left_out);
  }
  lines.insert(lines.end(), by_hand.begin(), by_hand.end());
  return lines;
}

}  // namespace pairconv
