// What the manifest write meets beyond permissions: a file-size limit with
// its signal, directory attributes (append-only, immutable), and the ACL and
// owner of the .info it replaces. For each, a dry run foretells the real run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "program_harness.h"

namespace pairconv::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kOldManifest[] = "7\n1000\n";
constexpr char kAccessAcl[] = "system.posix_acl_access";

// Names beside .info that a manifest write left behind.
std::vector<std::string> temporary_files(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& [name, contents] : read_tree(dir)) {
    if (name.starts_with(".info.tmp.")) {
      names.push_back(name);
    }
  }
  return names;
}

// Runs `shell_command` in `dir` with sh, where "pairconv" is the program
// under test.
RunResult run_in_shell(const fs::path& dir, const std::string& shell_command) {
  return wait_for(
      start_command(dir, {"sh", "-c", "pairconv() { \"$PAIRCONV\" \"$@\"; }; " + shell_command},
                    {.environment = {"PAIRCONV=" + pairconv_command().front()}}));
}

// With the file-size limit's signal left as the shell leaves it, the write
// past the limit fails like any other instead of killing pairconv: the
// renames are done, the old manifest stays, no temporary file is left.
TEST(ManifestLimits, AFileSizeLimitFailsTheWriteAndTheDryRunSaysSo) {
  SKIP_ON_WINDOWS("uses ulimit -f");
  for (const char* options : {"", "-n"}) {
    TempDir dir;
    make_pairs(dir.path(), 2);
    write_file(dir / ".info", kOldManifest);
    const Tree before = read_tree(dir.path());
    // Its messages go through a pipe: the limit would stop them at a file too.
    const RunResult result = run_in_shell(
        dir.path(),
        std::string("err=$( (ulimit -f 0; pairconv -c 2 ") + options +
            ") 2>&1 >/dev/null ); status=$?; printf '%s\\n' \"$err\" >&2; exit $status");
    EXPECT_EQ(result.status, 1) << options;
    EXPECT_EQ(result.err, "pairconv: cannot write '.info': File too large\n") << options;
    EXPECT_THAT(temporary_files(dir.path()), ::testing::IsEmpty()) << options;
    Tree renamed = converted_tree(2);
    renamed[".info"] = kOldManifest;
    EXPECT_EQ(read_tree(dir.path()), *options == '\0' ? renamed : before) << options;
  }
}

// A run holds its lock and opens one file at a time besides; with no
// descriptor to spare it would rename everything and then fail to write the
// manifest, so it changes nothing, and the dry run says the same.
TEST(ManifestLimits, TooFewFileDescriptorsChangeNothingAndTheDryRunSaysSo) {
  SKIP_ON_WINDOWS("uses ulimit -n");
  if (std::getenv("PAIRCONV_COMMAND") != nullptr) {
    GTEST_SKIP() << "a program other than the native build (a sanitizer's runtime opens files of "
                    "its own)";
  }
  for (const char* options : {"-c 2", "-n -c 2", "--count=auto", "-u -c 2"}) {
    TempDir dir;
    make_pairs(dir.path(), 2);
    write_file(dir / ".info", kOldManifest);
    const Tree before = read_tree(dir.path());
    const RunResult result =
        // Descriptors the test runner left open would take the low numbers.
        run_in_shell(dir.path(), std::string("for fd in 3 4 5 6 7 8 9; do eval \"exec $fd>&-\"; "
                                             "done; ulimit -n 4; pairconv ") +
                                     options);
    EXPECT_EQ(result.status, 2) << options;
    EXPECT_EQ(result.err,
              "pairconv: cannot lock '.' against other runs (Too many open files); nothing was "
              "changed\n")
        << options;
    EXPECT_EQ(read_tree(dir.path()), before) << options;
  }
}

// chattr +a lets files be added to a directory, never renamed or removed;
// +i refuses every change. Either way the run leaves no temporary file, and
// the dry run reads the attribute and says what the real run meets.
TEST(ManifestLimits, DirectoryAttributesAreForeseenAndLeaveNoTemporaryFile) {
  SKIP_ON_WINDOWS("uses chattr");
  for (const char* attribute : {"+a", "+i"}) {
    TempDir dry;
    TempDir real;
    bool set = true;
    for (const TempDir* dir : {&dry, &real}) {
      make_pairs(dir->path(), 1);
      set =
          set &&
          run_in_shell(dir->path(), std::string("chattr ") + attribute + " . 2>/dev/null").status ==
              0;
    }
    if (!set) {
      GTEST_SKIP() << "chattr " << attribute << " is refused here (needs root and ext4 or tmpfs)";
    }
    const DryAndReal runs = expect_dry_run_foretells(dry.path(), real.path(), {"-c", "1"}, {},
                                                     std::string("chattr ") + attribute);
    EXPECT_EQ(runs.done.status, 1) << attribute;
    EXPECT_EQ(runs.done.err,
              "pairconv: cannot rename '1.in' to '.1.in': Operation not permitted\n"
              "pairconv: cannot rename '1.ans' to '.1.out': Operation not permitted\n"
              "pairconv: cannot write '.info': Operation not permitted\n")
        << attribute;
    for (const TempDir* dir : {&dry, &real}) {
      run_in_shell(dir->path(), std::string("chattr -") + (attribute + 1) + " .");
    }
    EXPECT_THAT(temporary_files(real.path()), ::testing::IsEmpty()) << attribute;
  }
}

std::string access_acl(const fs::path& file) {
  std::string value(256, '\0');
  const ssize_t size = ::getxattr(file.c_str(), kAccessAcl, value.data(), value.size());
  value.resize(size < 0 ? 0 : static_cast<std::size_t>(size));
  return value;
}

// The replacement keeps what protected the old .info: an ACL that shuts a
// user out, and its owner, whoever runs pairconv; where the user running it
// may not give the file away, it says so (and so does the dry run).
TEST(ManifestProtection, TheReplacementKeepsTheAclAndTheOwner) {
  SKIP_ON_WINDOWS("uses POSIX ACLs and owners");
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root, to make files of another user";
  }
  TempDir dir;
  make_pairs(dir.path(), 1);
  write_file(dir / ".info", kOldManifest);
  ASSERT_EQ(::chown((dir / ".info").c_str(), kNobody, kNobody), 0);
  if (run_in_shell(dir.path(), "setfacl -m u:daemon:--- .info 2>/dev/null").status != 0) {
    GTEST_SKIP() << "setfacl is missing or the filesystem has no ACLs";
  }
  const std::string acl = access_acl(dir / ".info");
  ASSERT_FALSE(acl.empty());
  const RunResult result = run_pairconv(dir.path(), {"-c", "1"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(read_file(dir / ".info"), "1\n1000\n");
  EXPECT_EQ(access_acl(dir / ".info"), acl) << "the ACL is kept";
  struct stat status {};
  ASSERT_EQ(::stat((dir / ".info").c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, kNobody);
  EXPECT_EQ(status.st_gid, kNobody);

  // nobody, who may write root's .info, replaces it: the file becomes
  // nobody's, and that is said rather than done silently.
  for (const char* name : {"dry", "real"}) {
    fs::create_directory(dir / name);
    make_pairs(dir / name, 1);
    write_file(dir / name / ".info", kOldManifest);
    fs::permissions(dir / name / ".info", fs::perms(0666));
    fs::permissions(dir / name, fs::perms(0777));
  }
  fs::permissions(dir.path(), fs::perms(0755));
  const DryAndReal runs = expect_dry_run_foretells(dir / "dry", dir / "real", {"-c", "1"},
                                                   {.as_nobody = true}, "run as nobody");
  EXPECT_EQ(runs.done.status, 0);
  EXPECT_EQ(runs.done.err,
            "pairconv: '.info' now belongs to user 65534 and group 65534, not user 0 and group 0 "
            "as before (only root may give a file away); its permissions and ACL are kept\n");
  ASSERT_EQ(::stat((dir / "real" / ".info").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0666u) << "the mode is kept";
}

}  // namespace
}  // namespace pairconv::testing
