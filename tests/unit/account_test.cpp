// The account of a run over many directories, and the lists of names it
// reads and writes.
#include "account.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pairconv {
namespace {

std::string name_of(std::size_t index) {
  return "d" + std::to_string(index);
}

// However many directories fail, the account takes a line a reason.
TEST(UncleanAccount, TellsDirectoriesByReasonInTheOrderGiven) {
  std::vector<UncleanDirectory> unclean;
  for (std::size_t index = 40; index > 0; --index) {
    unclean.push_back({index, index % 10 == 0 ? "busy" : "some renames failed"});
  }
  unclean.push_back({7, "cannot change to the directory: Permission denied"});
  EXPECT_EQ(
      unclean_account(1000, unclean, name_of),
      (std::vector<std::string>{"41 of 1,000 directories named did not come out clean:",
                                "  some renames failed: 'd1', 'd2', 'd3', 'd4', 'd5' and 31 more",
                                "  cannot change to the directory: Permission denied: 'd7'",
                                "  busy: 'd10', 'd20', 'd30', 'd40'"}));
  EXPECT_TRUE(unclean_account(3, {}, name_of).empty());
  // A check changed nothing, so nothing came out unclean: its account says
  // what the directories are not.
  EXPECT_EQ(unclean_account(3, {{2, "no .info"}}, name_of, true).front(),
            "1 of 3 directories named are not complete converted sets:");
}

// A name holding a line break keeps its line of the account one line.
TEST(UncleanAccount, NamesStayOnOneLine) {
  const auto lines = unclean_account(1, {{0, "busy"}}, [](std::size_t) { return "a\nb"; });
  EXPECT_EQ(lines.back(), "  busy: 'a'$'\\n''b'");
}

TEST(NamesInList, ReadsWhatFindPrint0Writes) {
  const struct {
    std::string list;
    std::vector<std::string> names;
    std::string error;
  } cases[] = {
      {std::string("a\0b c\0", 6), {"a", "b c"}, ""},
      {std::string("a\0last", 6), {"a", "last"}, ""},
      {"", {}, ""},
      {std::string("line\nbreak\0", 11), {"line\nbreak"}, ""},
      {std::string("a\0\0b\0", 5), {}, "invalid zero-length directory name (name 2)"},
      {std::string("\0", 1), {}, "invalid zero-length directory name (name 1)"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(names_in_list(c.list, error), c.names) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

TEST(UncleanList, ListsTheNamesForFiles0From) {
  EXPECT_EQ(unclean_list({{2, "x"}, {0, "y"}}, name_of), std::string("d0\0d2\0", 6));
  EXPECT_EQ(unclean_list({}, name_of), "");
}

}  // namespace
}  // namespace pairconv
