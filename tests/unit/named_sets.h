// What the in-process tests of other data namings share: sets named by a
// --from pattern, before and after their conversion, and runs on a disk or
// an archive in memory.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "captured_run.h"
#include "fake_disk.h"
#include "source_naming.h"

namespace pairconv::testing {

// Pairs 1 to `count` named by the --from pattern `naming`, each file
// holding its own name.
inline Tree named_tree(const std::string& naming, int count) {
  std::string error;
  const SourceNaming parsed = *parse_source_naming(naming, kPosixConventions, error);
  Tree tree;
  for (int pair = 1; pair <= count; ++pair) {
    tree[parsed.input.name(pair)] = parsed.input.name(pair) + "\n";
    tree[parsed.answer.name(pair)] = parsed.answer.name(pair) + "\n";
  }
  return tree;
}

// The same pairs converted, with their manifest.
inline Tree converted_named_tree(const std::string& naming, int count) {
  std::string error;
  const SourceNaming parsed = *parse_source_naming(naming, kPosixConventions, error);
  Tree tree;
  for (int pair = 1; pair <= count; ++pair) {
    const std::string n = std::to_string(pair);
    tree["." + n + ".in"] = parsed.input.name(pair) + "\n";
    tree["." + n + ".out"] = parsed.answer.name(pair) + "\n";
  }
  tree[".info"] = std::to_string(count) + "\n1000\n";
  return tree;
}

inline CapturedRun run_on(FakeDisk& disk, const std::vector<std::string>& arguments,
                          const std::string& standard_input = "",
                          StopRequests* stop_requests = nullptr) {
  StopOnFlag no_requests;
  return run_captured(arguments,
                      {.disk = disk,
                       .stop_requests = stop_requests != nullptr ? *stop_requests : no_requests,
                       .conventions = kPosixConventions,
                       .in = nullptr,
                       .out = nullptr,
                       .err = nullptr},
                      standard_input);
}

inline CapturedRun run_on(FakeArchive& archive, const std::vector<std::string>& arguments,
                          const std::string& standard_input = "",
                          StopRequests* stop_requests = nullptr) {
  StopOnFlag no_requests;
  FakeDisk unused;
  return run_captured(arguments,
                      {.disk = unused,
                       .new_disk = archive.new_disk(),
                       .stop_requests = stop_requests != nullptr ? *stop_requests : no_requests,
                       .conventions = kPosixConventions,
                       .in = nullptr,
                       .out = nullptr,
                       .err = nullptr},
                      standard_input);
}

// Whether any call of `disk` changed something (or would have).
inline bool changed(const FakeDisk& disk) {
  return std::any_of(disk.calls.begin(), disk.calls.end(),
                     [](const std::string& call) { return !call.starts_with("enter "); });
}

}  // namespace pairconv::testing
