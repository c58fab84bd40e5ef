// The quoting of printed commands, pasted into the shells themselves: a
// test that starts programs (sh and bash), so it runs with the end-to-end
// kind, though it links the core's quoting alone.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

#include "not_utf8_names.h"
#include "recovery.h"

namespace pairconv {
namespace {

using testing::kNotUtf8;

TEST(QuoteForShell, ANameThatIsNotUtf8ReachesTheProgramByteForByteFromShAndBash) {
  for (const char* shell : {"sh", "bash"}) {
    for (const auto& c : kNotUtf8) {
      const auto quoted = quote_for_shell(c.word, ShellFamily::kPosix);
      if (!quoted) {
        continue;
      }
      // The command as a user pastes it, handed over unchanged in the environment.
      ASSERT_EQ(::setenv("PAIRCONV_PASTED", ("printf '%s' " + *quoted).c_str(), 1), 0);
      FILE* output = ::popen((std::string(shell) + " -c \"$PAIRCONV_PASTED\"").c_str(), "r");
      ASSERT_NE(output, nullptr);
      std::string got;
      for (int byte; (byte = std::fgetc(output)) != EOF;) {
        got += static_cast<char>(byte);
      }
      EXPECT_EQ(::pclose(output), 0) << shell << ": " << *quoted;
      EXPECT_EQ(got, c.word) << shell << ": " << *quoted;
    }
  }
  ::unsetenv("PAIRCONV_PASTED");
}

}  // namespace
}  // namespace pairconv
