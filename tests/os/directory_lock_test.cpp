/*
 * Checks claims on a temporary directory made by two processes. Two pipes keep them in step: the
 * child reports its claim on one, then waits on the other while the parent tries its own. The
 * parent then releases the child and claims again.
 */
#include "directory_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace pairconv {
namespace {

namespace fs = std::filesystem;

// A child process claims a directory and holds it until told to go; the
// parent's claim meanwhile fails and names the child, and succeeds once the
// child has ended. A look, which takes nothing, sees the same.
TEST(DirectoryLock, ASecondClaimOrALookFindsTheHolderUntilItEnds) {
  std::string pattern = (fs::temp_directory_path() / "pairconv-lock-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  // A look at a free directory answers kHeld, as a claim would.
  EXPECT_EQ(DirectoryLock::look_at(pattern).outcome, DirectoryClaim::Outcome::kHeld);

  int claimed[2];
  int release[2];
  ASSERT_EQ(::pipe(claimed), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const DirectoryLock lock = DirectoryLock::take(pattern);
    const char outcome = lock.claim().outcome == DirectoryClaim::Outcome::kHeld ? 'y' : 'n';
    (void)::write(claimed[1], &outcome, 1);
    char go = 0;
    (void)::read(release[0], &go, 1);
    ::_exit(0);
  }
  char outcome = 0;
  // Blocks until the child has tried its claim, so the checks below cannot run too early.
  ASSERT_EQ(::read(claimed[0], &outcome, 1), 1);
  EXPECT_EQ(outcome, 'y');
  {
    const DirectoryLock second = DirectoryLock::take(pattern);
    EXPECT_EQ(second.claim().outcome, DirectoryClaim::Outcome::kHeldElsewhere);
    EXPECT_EQ(second.claim().holder, child);
  }
  const DirectoryClaim look = DirectoryLock::look_at(pattern);
  EXPECT_EQ(look.outcome, DirectoryClaim::Outcome::kHeldElsewhere);
  EXPECT_EQ(look.holder, child);
  ASSERT_EQ(::write(release[1], "x", 1), 1);
  int status = 0;
  // The child leaves by _exit, which runs no destructors, so its lock goes with the process; a
  // look before this wait could still find it held.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(DirectoryLock::look_at(pattern).outcome, DirectoryClaim::Outcome::kHeld);
  {
    const DirectoryLock third = DirectoryLock::take(pattern);
    EXPECT_EQ(third.claim().outcome, DirectoryClaim::Outcome::kHeld);
  }
  // Succeeds only if third gave up its lock on leaving the block above.
  EXPECT_EQ(DirectoryLock::take(pattern).claim().outcome, DirectoryClaim::Outcome::kHeld)
      << "a lock is given up when it is destroyed";
  // A default-constructed iterator is the end, so equality means an empty directory.
  EXPECT_EQ(fs::directory_iterator(pattern), fs::directory_iterator())
      << "no lock file is left in the directory";
  fs::remove_all(pattern);
}

}  // namespace
}  // namespace pairconv
