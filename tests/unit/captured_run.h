// What the in-process runs of the unit and os tests share: running
// pairconv with its streams captured, reading back what a run wrote to a
// stream, and a real run's listing as a dry run words it.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "listing.h"
#include "options.h"
#include "run.h"

namespace pairconv::testing {

// Everything written to `stream`, which is then closed.
inline std::string read_back(std::FILE* stream) {
  std::rewind(stream);
  std::string text;
  for (int c; (c = std::fgetc(stream)) != EOF;) {
    text += static_cast<char>(c);
  }
  std::fclose(stream);
  return text;
}

// No request to stop, or one (Ctrl-C's) that comes once `stop` is set.
class StopOnFlag : public StopRequests {
 public:
  std::atomic<bool> stop{false};
  void stop_at_once() override {}
  bool stop_after_current_rename() override { return true; }
  [[nodiscard]] int requested_signal() const override { return stop ? 2 : 0; }
};

// How an in-process run ended, and what it wrote.
struct CapturedRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs pairconv in-process with `arguments`, which must parse, on what
// `context` gives, its streams replaced: `standard_input` on standard
// input, and standard output and error captured.
inline CapturedRun run_captured(const std::vector<std::string>& arguments, RunContext context,
                                const std::string& standard_input = "") {
  const ParsedArguments parsed = parse_arguments(arguments);
  EXPECT_EQ(parsed.error, "");
  context.in = std::tmpfile();
  context.out = std::tmpfile();
  context.err = std::tmpfile();
  std::fwrite(standard_input.data(), 1, standard_input.size(), context.in);
  std::rewind(context.in);
  CapturedRun captured;
  captured.status = run(parsed.options, context);
  std::fclose(context.in);
  captured.out = read_back(context.out);
  captured.err = read_back(context.err);
  return captured;
}

// What a listing says for a dry run where a real -v run says it did it.
inline std::string as_foreseen(std::string listing) {
  for (const Deed deed : kEveryDeed) {
    const std::string done = std::string(done_words(deed)) + " ";
    const std::string foreseen = std::string(foreseen_words(deed)) + " ";
    for (std::size_t at; (at = listing.find(done)) != std::string::npos;) {
      listing.replace(at, done.size(), foreseen);
    }
  }
  return listing;
}

}  // namespace pairconv::testing
