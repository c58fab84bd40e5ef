// The rules of --from's patterns: what is read and what refused, how a
// number is written in a width and read back in exactly that form, and the
// option a printed command repeats it by.
#include "source_naming.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "naming.h"

namespace pairconv {
namespace {

using ::testing::HasSubstr;

std::optional<SourceNaming> parse(const std::string& text, std::string& error,
                                  const Conventions& conventions = kPosixConventions) {
  error.clear();
  return parse_source_naming(text, conventions, error);
}

TEST(SourceNaming, ReadsPatternsAndRefusesWhatCouldNameAnotherFile) {
  const struct {
    std::string text;
    // Refused with this in the message; empty when it is read.
    std::string refusal;
  } cases[] = {
      {"%d.in,%d.ans", ""},
      {"%02d.in,%02d.ans", ""},
      {"%d.in,%d.out", ""},
      {"tree%d.in,tree%d.ans", ""},
      {"%03d.IN,%03d.OUT", ""},
      {"50%%-%d.in,50%%-%d.ans", ""},
      {"t%d-a.x,t%d-b.x", ""},
      // The number field: one, %d or %0Nd.
      {"a.in,%d.ans", "'a.in' in --from: it has no number field"},
      {"%d%d.in,%d.ans", "more than one number field"},
      {"%s.in,%d.ans", "'%s' is not a number field"},
      {"%2d.in,%2d.ans", "'%2' is not a number field"},
      {"%0d.in,%0d.ans", "'%0d' is not a number field"},
      {"%00d.in,%d.ans", "'%00d' is not a number field"},
      {"%-2d.in,%d.ans", "'%-' is not a number field"},
      {"%u.in,%d.ans", "'%u' is not a number field"},
      {"%d.in%,%d.ans", "'%' is not a number field"},
      // Two patterns, one comma.
      {"%d.in", "separated by one comma"},
      {"%d.in,%d.ans,%d.out", "separated by one comma"},
      {",", "no number field"},
      // Out of the directory, or onto the converted set, its manifest or
      // its temporary files, in either letter case.
      {"../%d.in,%d.ans", "holds no '/'"},
      {"sub/%d.in,sub/%d.ans", "holds no '/'"},
      {".%d.in,%d.ans", "could be converted ones"},
      {"%d.in,.%d.out", "could be converted ones"},
      {".%02d.in,%02d.ans", "could be converted ones"},
      {".1%d.in,%d.ans", "could be converted ones"},
      {"%d.in,.%d.OUT", "could be converted ones"},
      {".info.tmp.1.%d,%d.ans", "the manifest's temporary files"},
      {"%d.in,.info.tmp.%d.7", "the manifest's temporary files"},
      // One file for both roles, for one pair or across pairs.
      {"%d.in,%d.in", "could name one file"},
      {"%d.in,%d.IN", "could name one file"},
      {"%d-1.x,1-%d.x", "could name one file"},
      {"%d.x,1%d.x", "could name one file"},
      {std::string(250, 'a') + "%d.in,%d.ans", "longer than 255 bytes"},
      {"%0300d.in,%d.ans", "longer than 255 bytes"},
  };
  for (const auto& c : cases) {
    std::string error;
    const std::optional<SourceNaming> naming = parse(c.text, error);
    if (c.refusal.empty()) {
      EXPECT_TRUE(naming.has_value()) << c.text << ": " << error;
    } else {
      EXPECT_FALSE(naming.has_value()) << c.text;
      EXPECT_THAT(error, HasSubstr(c.refusal)) << c.text;
      EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
  }
}

TEST(SourceNaming, RefusesBackslashesAndColonsWhereWindowsReadsThemAsPaths) {
  for (const std::string text : {"sub\\%d.in,sub\\%d.ans", "c:%d.in,c:%d.ans", "%d.in:s,%d.ans"}) {
    std::string error;
    EXPECT_TRUE(parse(text, error, kPosixConventions)) << text << ": " << error;
    EXPECT_FALSE(parse(text, error, kWindowsConventions)) << text;
    EXPECT_THAT(error, HasSubstr("holds no '\\' or ':' on Windows")) << text;
  }
}

// Windows drops a name's trailing dots and spaces and takes COM1 and LPT1
// (any extension) for devices: such names are refused there alone.
TEST(SourceNaming, RefusesNamesWindowsTakesForOthers) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"%d.in.,%d.ans", "ends in no '.' or ' ' on Windows"},
      {"%d.in,%d.ans ", "ends in no '.' or ' ' on Windows"},
      {"COM%d,%d.ans", "could be Windows devices (COM1 to COM9)"},
      {"%d.in,lpt%d.ans", "could be Windows devices (LPT1 to LPT9)"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_TRUE(parse(c.text, error, kPosixConventions)) << c.text << ": " << error;
    EXPECT_FALSE(parse(c.text, error, kWindowsConventions)) << c.text;
    EXPECT_THAT(error, HasSubstr(c.error)) << c.text;
  }
  std::string error;
  EXPECT_TRUE(parse("COM%02d.in,COM%02d.ans", error, kWindowsConventions)) << error;
  EXPECT_TRUE(parse("com%dx.in,com%dx.ans", error, kWindowsConventions)) << error;
}

TEST(SourceNaming, KeepsWhatItReadsAndKnowsTheDefault) {
  std::string error;
  const std::optional<SourceNaming> padded = parse("x%%%03d.in,x%%%03d.out", error);
  ASSERT_TRUE(padded) << error;
  EXPECT_EQ(padded->input, (NamePattern{"x%", ".in", 3}));
  EXPECT_EQ(padded->answer, (NamePattern{"x%", ".out", 3}));
  EXPECT_EQ(padded->text, "x%%%03d.in,x%%%03d.out");
  EXPECT_FALSE(padded->is_default());
  // Spelled out, the default is the default: no printed command repeats it.
  const std::optional<SourceNaming> spelled = parse("%d.in,%d.ans", error);
  ASSERT_TRUE(spelled);
  EXPECT_TRUE(spelled->is_default());
  EXPECT_EQ(naming_option_for_shell(*spelled, ShellFamily::kPosix), "");
  EXPECT_TRUE(parse("%01d.in,%01d.ans", error)->is_default());
}

// A width is the fewest digits: %02d writes 01 ... 99, then 100, and reads
// back exactly what it writes, no other spelling of the number.
TEST(SourceNaming, WritesAndReadsTheNumberInItsWidth) {
  const NamePattern plain{"", ".in", 1};
  const NamePattern two{"", ".in", 2};
  const NamePattern three{"t", ".ans", 3};
  const struct {
    const NamePattern& pattern;
    std::int64_t pair;
    std::string name;
  } written[] = {
      {plain, 1, "1.in"},
      {plain, 100, "100.in"},
      {two, 1, "01.in"},
      {two, 9, "09.in"},
      {two, 10, "10.in"},
      {two, 99, "99.in"},
      {two, 100, "100.in"},
      {two, 101, "101.in"},
      {three, 7, "t007.ans"},
      {three, 1000, "t1000.ans"},
      {two, 2147483647, "2147483647.in"},
  };
  for (const auto& w : written) {
    EXPECT_EQ(w.pattern.name(w.pair), w.name);
    EXPECT_EQ(w.pattern.read(w.name), w.pair) << w.name;
    EXPECT_EQ(
        PairNames(w.pair, SourceNaming{.input = w.pattern, .answer = {"", ".b", 1}, .text = ""})
            .name(PairFile::kDataInput),
        w.name);
  }
  const struct {
    const NamePattern& pattern;
    std::string name;
  } not_names[] = {
      {two, "1.in"},      {two, "001.in"},          {two, "0100.in"},         {two, "00.in"},
      {plain, "01.in"},   {plain, "0.in"},          {plain, "+1.in"},         {plain, "-1.in"},
      {plain, ".in"},     {plain, "1.in.x"},        {plain, "1x.in"},         {three, "007.ans"},
      {three, "t07.ans"}, {plain, "9999999999.in"}, {plain, "2147483648.in"},
  };
  for (const auto& n : not_names) {
    EXPECT_EQ(n.pattern.read(n.name), std::nullopt) << n.name;
  }
  EXPECT_EQ(three.read("T007.ANS", true), 7);
  EXPECT_EQ(three.read("T007.ANS"), std::nullopt);
}

// The pass's names count up in place from pair to pair: across 9 to 10,
// 99 to 100 and 999 to 1000 in each width, and after a jump either way,
// they are the names each pattern writes.
TEST(SourceNaming, ThePassNamesEveryPairInItsWidthAsItCountsUp) {
  for (const int width : {1, 2, 3}) {
    const SourceNaming naming{
        .input = {"t", ".in", width}, .answer = {"", "9.ans", width}, .text = "given"};
    PairNames names(1, naming);
    std::vector<std::int64_t> order;
    for (std::int64_t pair = 1; pair <= 1001; ++pair) {
      order.push_back(pair);
    }
    order.insert(order.end(), {99, 100, 7, 12, 13, 2147483646, 2147483647});
    for (const std::int64_t pair : order) {
      names.set_pair(pair);
      ASSERT_EQ(names.name(PairFile::kDataInput), naming.input.name(pair)) << width;
      ASSERT_EQ(names.name(PairFile::kDataAnswer), naming.answer.name(pair)) << width;
      ASSERT_EQ(names.name(PairFile::kConvertedInput), "." + std::to_string(pair) + ".in");
      ASSERT_EQ(names.name(PairFile::kConvertedAnswer), "." + std::to_string(pair) + ".out");
    }
  }
}

TEST(SourceNaming, ReadsConvertedAndDataNamesApart) {
  std::string error;
  const SourceNaming naming = *parse("%02d.in,%02d.out", error);
  const struct {
    std::string name;
    std::optional<PairFile> file;
    std::int64_t pair;
  } cases[] = {
      {"01.in", PairFile::kDataInput, 1},
      {"12.out", PairFile::kDataAnswer, 12},
      {".1.in", PairFile::kConvertedInput, 1},
      {".100.out", PairFile::kConvertedAnswer, 100},
      {".01.in", std::nullopt, 0},
      {"1.in", std::nullopt, 0},
      {"01.ans", std::nullopt, 0},
      {".info", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    const std::optional<NumberedFile> numbered = parse_numbered(c.name, naming);
    ASSERT_EQ(numbered.has_value(), c.file.has_value()) << c.name;
    if (numbered) {
      EXPECT_EQ(numbered->file, *c.file) << c.name;
      EXPECT_EQ(numbered->pair, c.pair) << c.name;
      EXPECT_EQ(numbered->name(naming), c.name);
    }
  }
}

TEST(SourceNaming, PrintedCommandsRepeatTheOptionAsEachShellReadsItBack) {
  std::string error;
  const struct {
    std::string text;
    std::optional<std::string> posix;
    std::optional<std::string> windows;
  } cases[] = {
      {"%02d.in,%02d.ans", " --from=%02d.in,%02d.ans", " \"--from=%02d.in,%02d.ans\""},
      {"tree%d.in,tree%d.out", " --from=tree%d.in,tree%d.out", " \"--from=tree%d.in,tree%d.out\""},
      {"my tests %d.in,my tests %d.ans", " --from='my tests %d.in,my tests %d.ans'",
       " \"--from=my tests %d.in,my tests %d.ans\""},
      {"it's%d.in,it's%d.ans", " --from='it'\\''s%d.in,it'\\''s%d.ans'",
       " \"--from=it's%d.in,it's%d.ans\""},
      // cmd would expand %NAME% between two percent signs of a pattern's
      // own, and PowerShell $x: no quoting keeps those.
      {"%%CD%%%d.in,%d.ans", " --from=%%CD%%%d.in,%d.ans", std::nullopt},
      {"$x%d.in,$x%d.ans", " --from='$x%d.in,$x%d.ans'", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<SourceNaming> naming = parse(c.text, error);
    ASSERT_TRUE(naming) << c.text << ": " << error;
    EXPECT_EQ(naming_option_for_shell(*naming, ShellFamily::kPosix), c.posix) << c.text;
    EXPECT_EQ(naming_option_for_shell(*naming, ShellFamily::kWindows), c.windows) << c.text;
  }
}

}  // namespace
}  // namespace pairconv
