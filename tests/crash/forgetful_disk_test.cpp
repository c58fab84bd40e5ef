// The disk that forgets, against states worked out by hand: the power-cut
// table is only as strong as the states it is given.
#include "forgetful_disk.h"

#include <gtest/gtest.h>

#include <set>

#include "captured_run.h"

namespace pairconv::crash {
namespace {

std::set<Layout> states(const Volume& volume, std::size_t cut) {
  std::set<Layout> found;
  volume.each_state(cut, [&](const Layout& layout) { found.insert(layout); });
  EXPECT_EQ(found.size(), volume.count_states(cut)) << "a state is listed twice";
  return found;
}

// Each directory keeps a prefix of its changes since its filesystem's last
// sync, whatever the others keep; a file's data not yet synced may be lost,
// leaving it empty; a sync makes its filesystem's directories, and them
// alone, durable.
TEST(ForgetfulDisk, KeepsAPrefixOfEachDirectorysChangesAndMayLoseUnsyncedData) {
  Volume volume({{"a", {{"x", "x\n"}, {".info", "old\n"}}}, {"b", {{"p", "p\n"}}}},
                {{"a", 1}, {"b", 2}});
  const std::unique_ptr<Disk> a = volume.disk_in("a");
  const std::unique_ptr<Disk> b = volume.disk_in("b");
  ASSERT_EQ(a->rename_no_replace("x", "y"), 0);
  ASSERT_EQ(b->rename_no_replace("p", "q"), 0);
  ASSERT_EQ(a->replace_file(".info", "new\n").error, 0);
  const Tree b_before = {{"p", "p\n"}};
  const Tree b_after = {{"q", "p\n"}};
  const std::vector<Tree> a_states = {
      {{"x", "x\n"}, {".info", "old\n"}},
      {{"y", "x\n"}, {".info", "old\n"}},
      {{"y", "x\n"}, {".info", "old\n"}, {".info.tmp.4242.0", ""}},
      {{"y", "x\n"}, {".info", "old\n"}, {".info.tmp.4242.0", "new\n"}},
      {{"y", "x\n"}, {".info", ""}},
      {{"y", "x\n"}, {".info", "new\n"}},
  };
  std::set<Layout> expected;
  for (const Tree& tree : a_states) {
    expected.insert({{"a", tree}, {"b", b_before}});
    expected.insert({{"a", tree}, {"b", b_after}});
  }
  EXPECT_EQ(states(volume, volume.log().size()), expected);
  // After the first change alone, and before the temporary file's data.
  EXPECT_EQ(states(volume, 1), (std::set<Layout>{{{"a", a_states[0]}, {"b", b_before}},
                                                 {{"a", a_states[1]}, {"b", b_before}}}));
  EXPECT_EQ(states(volume, 3).size(), 3U * 2U);

  ASSERT_EQ(a->sync_filesystem(), 0);
  EXPECT_EQ(states(volume, volume.log().size()),
            (std::set<Layout>{{{"a", a_states[5]}, {"b", b_before}},
                              {{"a", a_states[5]}, {"b", b_after}}}));
  ASSERT_EQ(b->remove_file("q"), 0);
  ASSERT_EQ(b->sync_filesystem(), 0);
  EXPECT_EQ(states(volume, volume.log().size()),
            (std::set<Layout>{{{"a", a_states[5]}, {"b", {}}}}));
  EXPECT_EQ(volume.now(), (Layout{{"a", a_states[5]}, {"b", {}}}));
}

// The check that a run left nothing open once it reported notices a disk
// that drops the syncs asked of it.
TEST(ForgetfulDisk, ARunWhoseSyncsAreDroppedIsSeenOpenAfterItReports) {
  for (const bool drops : {false, true}) {
    Volume volume({{"a", {{"1.in", "1.in\n"}, {"1.ans", "1.ans\n"}}}});
    if (drops) {
      volume.ignore_syncs();
    }
    pairconv::testing::StopOnFlag no_requests;
    const std::unique_ptr<Disk> unused = volume.disk_in("a");
    const pairconv::testing::CapturedRun run =
        pairconv::testing::run_captured({"-c", "1", "a"}, {.disk = *unused,
                                                           .new_disk = volume.new_disk(),
                                                           .stop_requests = no_requests,
                                                           .conventions = kPosixConventions,
                                                           .in = nullptr,
                                                           .out = nullptr,
                                                           .err = nullptr});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(volume.count_states(volume.log().size()) > 1, drops) << drops;
  }
}

}  // namespace
}  // namespace pairconv::crash
