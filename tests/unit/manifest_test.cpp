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

}  // namespace
}  // namespace pairconv
