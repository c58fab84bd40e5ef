// What users, permissions and mounts do to a run, and that a dry run
// foresees it: for each situation a dry run and a real run on identical
// trees must print the same failures and end with the same status.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>

#include "program_harness.h"

namespace pairconv::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kOldManifest[] = "9\n1000\n";
constexpr int kPairs = 2;

enum class Platform { kPosix, kWindows };
enum class Manifest { kNone, kFile, kSymlinkToDirectory };

struct Situation {
  const char* name;
  Platform platform = Platform::kPosix;
  bool needs_root = false;  // also implied by any of the ownership settings below
  bool as_nobody = false;
  mode_t directory_mode = 0755;  // of the directory holding the pairs
  bool directory_to_nobody = false;
  bool data_to_nobody = false;
  bool read_only_mount = false;
  Manifest manifest = Manifest::kFile;  // holding kOldManifest
  mode_t manifest_mode = 0644;
  bool manifest_to_nobody = false;
  // The outcome: what every rename and the manifest fail with ("" for success)...
  const char* rename_error = "";
  const char* manifest_error = "";
  // ... and the mode of a written .info (0: a new file's, by the umask).
  mode_t mode_after = 0;
  const char* warning = "";  // said first, changing nothing of the outcome
};

void PrintTo(const Situation& situation, std::ostream* out) {
  *out << situation.name;
}

// A read-only bind mount of a directory on itself, undone when it goes.
class ReadOnlyMount {
 public:
  // An empty `dir` mounts nothing.
  explicit ReadOnlyMount(const fs::path& dir) : dir_(dir) {
    if (dir.empty()) {
      return;
    }
    if (::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      error_ = errno;
      return;
    }
    mounted_ = true;
    if (::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
      error_ = errno;
    }
  }
  ~ReadOnlyMount() {
    if (mounted_) {
      ::umount(dir_.c_str());
    }
  }
  ReadOnlyMount(const ReadOnlyMount&) = delete;
  ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;

  int error() const { return error_; }

 private:
  fs::path dir_;
  bool mounted_ = false;
  int error_ = 0;
};

void give_to_nobody(const fs::path& path) {
  if (::lchown(path.c_str(), kNobody, kNobody) != 0) {
    throw std::runtime_error("cannot chown " + path.string());
  }
}

// Makes the situation in `set` (a new directory): pairs 1 and 2 and .info.
void make_situation(const Situation& s, const fs::path& set) {
  fs::create_directory(set);
  make_pairs(set, kPairs);
  if (s.manifest == Manifest::kFile) {
    write_file(set / ".info", kOldManifest);
    fs::permissions(set / ".info", static_cast<fs::perms>(s.manifest_mode));
  } else if (s.manifest == Manifest::kSymlinkToDirectory) {
    fs::create_directory(set / "elsewhere");
    fs::create_directory_symlink("elsewhere", set / ".info");
  }
  for (const auto& entry : fs::directory_iterator(set)) {
    const bool manifest = entry.path().filename() == ".info";
    if (manifest ? s.manifest_to_nobody : s.data_to_nobody) {
      give_to_nobody(entry.path());
    }
  }
  if (s.directory_to_nobody) {
    give_to_nobody(set);
  }
  // Set last: a sticky or unwritable directory is set up as such, not made so.
  fs::permissions(set, static_cast<fs::perms>(s.directory_mode));
}

mode_t mode_of(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

class DryRunPredicts : public ::testing::TestWithParam<Situation> {};

TEST_P(DryRunPredicts, TheFailuresAndStatusOfTheRealRun) {
  const Situation& s = GetParam();
  if (s.platform == Platform::kPosix && target_is_windows()) {
    GTEST_SKIP() << "POSIX only (users, modes and mounts): not run against Windows";
  }
  if (s.platform == Platform::kWindows && !target_is_windows()) {
    GTEST_SKIP() << "Windows only (the read-only attribute)";
  }
  const bool needs_root = s.needs_root || s.as_nobody || s.directory_to_nobody ||
                          s.data_to_nobody || s.manifest_to_nobody || s.read_only_mount;
  if (needs_root && ::geteuid() != 0) {
    GTEST_SKIP() << "needs root, to give files to another user, run as nobody or mount";
  }

  TempDir dry;
  TempDir real;
  const fs::path dry_set = dry / "set";
  const fs::path real_set = real / "set";
  for (const TempDir* dir : {&dry, &real}) {
    fs::permissions(dir->path(), fs::perms(0755));  // traversable by nobody
    make_situation(s, dir->path() / "set");
  }
  const ReadOnlyMount dry_mount(s.read_only_mount ? dry_set : fs::path());
  const ReadOnlyMount real_mount(s.read_only_mount ? real_set : fs::path());
  if (s.read_only_mount && (dry_mount.error() != 0 || real_mount.error() != 0)) {
    GTEST_SKIP() << "cannot make a read-only bind mount: "
                 << std::strerror(dry_mount.error() != 0 ? dry_mount.error() : real_mount.error());
  }

  const RunOptions options{.standard_input = std::to_string(kPairs), .as_nobody = s.as_nobody};
  const RunResult done = expect_dry_run_foretells(dry_set, real_set, {}, options, "").done;

  std::string listed;
  std::string failures;
  for (int pair = 1; pair <= kPairs; ++pair) {
    const std::string n = std::to_string(pair);
    for (const auto& [from, to] :
         {std::pair{n + ".in", "." + n + ".in"}, std::pair{n + ".ans", "." + n + ".out"}}) {
      if (*s.rename_error != '\0') {
        failures +=
            "pairconv: cannot rename '" + from + "' to '" + to + "': " + s.rename_error + "\n";
      } else {
        listed += "'" + from + "' -> '" + to + "'\n";
      }
    }
  }
  const std::string manifest_line = "'.info' (" + std::to_string(kPairs) + ", 1000)\n";
  const bool manifest_written = *s.manifest_error == '\0';
  if (!manifest_written) {
    failures += std::string("pairconv: cannot write '.info': ") + s.manifest_error + "\n";
  }
  const int status = failures.empty() ? 0 : 1;
  EXPECT_EQ(done.err, s.warning + failures);
  EXPECT_EQ(done.status, status);
  EXPECT_EQ(done.out, listed + (manifest_written ? "wrote " + manifest_line : ""));

  // The manifest: the new one, or the old one (or none) left as it was.
  const fs::path manifest = real_set / ".info";
  if (manifest_written) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(manifest)));
    EXPECT_EQ(read_file(manifest), expected_manifest(kPairs));
  } else if (s.manifest == Manifest::kFile) {
    EXPECT_EQ(read_file(manifest), kOldManifest);
  }
  if (!target_is_windows() && manifest_written) {
    EXPECT_EQ(mode_of(manifest), s.mode_after != 0 ? s.mode_after : new_file_mode());
  } else if (!target_is_windows() && s.manifest == Manifest::kFile) {
    EXPECT_EQ(mode_of(manifest), s.manifest_mode);
  }
  Tree left = read_tree(real_set);
  for (auto entry = left.begin(); entry != left.end(); ++entry) {
    EXPECT_FALSE(entry->first.starts_with(".info.tmp.")) << "left behind: " << entry->first;
  }
}

// The data files, .info and the directory belong to root unless given to
// nobody; the runs are made as root unless as nobody.
const Situation kSituations[] = {
    // Only the owner of a file or of the directory may move it out of a sticky one.
    {.name = "StickyDirectoryOthersFilesAsNobody",
     .as_nobody = true,
     .directory_mode = 01777,
     .rename_error = "Operation not permitted",
     .manifest_error = "Operation not permitted"},
    {.name = "StickyDirectoryOwnFilesAsNobody",
     .as_nobody = true,
     .directory_mode = 01777,
     .data_to_nobody = true,
     .manifest_to_nobody = true,
     .mode_after = 0644},
    {.name = "UnwritableDirectoryAsItsOwner",
     .as_nobody = true,
     .directory_mode = 0555,
     .directory_to_nobody = true,
     .data_to_nobody = true,
     .manifest_to_nobody = true,
     .rename_error = "Permission denied",
     .manifest_error = "Permission denied"},
    // The changes are made durable though the directory cannot be opened
    // for reading (nor, so, locked).
    {.name = "WritableButUnreadableDirectoryAsItsOwner",
     .as_nobody = true,
     .directory_mode = 0311,
     .directory_to_nobody = true,
     .data_to_nobody = true,
     .manifest_to_nobody = true,
     .mode_after = 0644,
     .warning = "pairconv: cannot lock '.' against other runs (Permission denied); going on "
                "without the lock\n"},
    {.name = "ReadOnlyMount",
     .read_only_mount = true,
     .rename_error = "Read-only file system",
     .manifest_error = "Read-only file system"},
    // The link is replaced, not followed into the directory.
    {.name = "ManifestSymlinkToDirectory", .manifest = Manifest::kSymlinkToDirectory},
    // An existing manifest the user may not write is refused, not replaced.
    {.name = "ReadOnlyManifestAsNobody",
     .as_nobody = true,
     .directory_to_nobody = true,
     .data_to_nobody = true,
     .manifest_mode = 0444,
     .manifest_to_nobody = true,
     .manifest_error = "Permission denied"},
    {.name = "OthersManifestAsNobody",
     .as_nobody = true,
     .directory_to_nobody = true,
     .data_to_nobody = true,
     .manifest_error = "Permission denied"},
    // Root may write it, and the new file keeps the old one's permissions.
    {.name = "ReadOnlyManifestAsRoot",
     .needs_root = true,
     .manifest_mode = 0444,
     .mode_after = 0444},
    {.name = "ManifestKeepsItsMode", .manifest_mode = 0640, .mode_after = 0640},
    {.name = "NewManifestGetsTheUmaskMode", .manifest = Manifest::kNone},
    {.name = "ReadOnlyAttributeManifest",
     .platform = Platform::kWindows,
     .manifest_mode = 0444,
     .manifest_error = "Access denied"},  // ERROR_ACCESS_DENIED, as Wine words it
};

INSTANTIATE_TEST_SUITE_P(Permissions, DryRunPredicts, ::testing::ValuesIn(kSituations),
                         [](const ::testing::TestParamInfo<Situation>& info) {
                           return std::string(info.param.name);
                         });

TEST(UndoDryRunPredicts, AManifestThatCannotBeRemoved) {
  SKIP_ON_WINDOWS("users and the sticky bit");
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root, to give files to another user and run as nobody";
  }
  // nobody's converted pairs in a sticky directory, beside root's manifest:
  // every rename back succeeds, the manifest cannot go.
  TempDir dry;
  TempDir real;
  for (const TempDir* dir : {&dry, &real}) {
    fs::permissions(dir->path(), fs::perms(0755));
    const fs::path set = dir->path() / "set";
    fs::create_directory(set);
    make_pairs(set, kPairs);
    ASSERT_EQ(run_pairconv(set, {"-c", std::to_string(kPairs)}).status, 0);
    for (const auto& entry : fs::directory_iterator(set)) {
      if (entry.path().filename() != ".info") {
        give_to_nobody(entry.path());
      }
    }
    fs::permissions(set, static_cast<fs::perms>(01777));
  }
  const RunResult done = expect_dry_run_foretells(dry / "set", real / "set", {"-u"},
                                                  {.standard_input = "", .as_nobody = true}, "")
                             .done;
  EXPECT_EQ(done.err, "pairconv: cannot remove '.info': Operation not permitted\n");
  EXPECT_EQ(done.status, 1);
  EXPECT_EQ(read_file(real / "set" / ".info"), expected_manifest(kPairs));
  EXPECT_TRUE(fs::exists(real / "set" / "2.ans"));
}

}  // namespace
}  // namespace pairconv::testing
