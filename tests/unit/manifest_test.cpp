/*
 * Checks the manifest's text, the count and then 1000 on lines of their own, in both directions,
 * and which names pass for its temporary files.
 */
#include "manifest.h"

#include <gtest/gtest.h>

#include <climits>

namespace pairconv {
namespace {

TEST(Manifest, FormatsTheCountAsReadThen1000) {
  EXPECT_EQ(format_manifest(12, "\n"), "12\n1000\n");
  EXPECT_EQ(format_manifest(-4, "\n"), "-4\n1000\n");
  EXPECT_EQ(format_manifest(INT_MIN, "\r\n"), "-2147483648\r\n1000\r\n");
}

// Reading is strict, so that a file someone else wrote is not taken for a manifest: 012 and +12
// are valid numbers, but formatting never writes them so. Either line ending is accepted.
TEST(Manifest, ReadsBackOnlyWhatItWrites) {
  const struct {
    const char* contents;
    std::optional<int> count;
  } cases[] = {
      {"12\n1000\n", 12},
      {"12\r\n1000\r\n", 12},
      {"-4\n1000\n", -4},
      {"0\n1000\n", 0},
      {"", std::nullopt},
      {"12\n", std::nullopt},
      {"12\n1000", std::nullopt},
      {"012\n1000\n", std::nullopt},
      {"+12\n1000\n", std::nullopt},
      {"12\n999\n", std::nullopt},
      {"12\n1000\n\n", std::nullopt},
      {" 12\n1000\n", std::nullopt},
      {"2147483648\n1000\n", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_manifest(c.contents), c.count) << c.contents;
  }
}

// The files a killed run leaves while writing the manifest, and only those.
TEST(Manifest, KnowsItsTemporaryFiles) {
  for (const char* name : {".info.tmp.1234.0", ".info.tmp.1.100"}) {
    EXPECT_TRUE(is_manifest_temporary(name)) << name;
  }
  // Two groups of digits must follow the prefix, parted by a dot, with nothing before or after.
  for (const char* name : {".info", ".info.tmp.", ".info.tmp.12", ".info.tmp.12.", ".info.tmp.a.0",
                           ".info.tmp.1.0.bak", "x.info.tmp.1.0", ".1.in"}) {
    EXPECT_FALSE(is_manifest_temporary(name)) << name;
  }
}

}  // namespace
}  // namespace pairconv
