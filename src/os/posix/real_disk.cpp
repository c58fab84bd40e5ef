// The real disk on Linux and other POSIX systems.
#include "real_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
#include <sys/xattr.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "descriptors.h"
#include "file_contents.h"
#include "filesystem_traits.h"
#include "link_rename.h"
#include "permission_checks.h"

namespace pairconv {

namespace {

// Retries a system call that a signal interrupted.
template <typename Call>
auto retry_on_eintr(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result == -1 && errno == EINTR);
  return result;
}

SysError write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = retry_on_eintr([&] { return ::write(fd, data.data(), data.size()); });
    if (written < 0) {
      return errno;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// Where the kernel and filesystem offer it, the no-replace check and the
// rename are one atomic step.
SysError atomic_rename_no_replace(const char* from, const char* to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
    return 0;
  }
  return errno;
#else
  (void)from;
  (void)to;
  return ENOSYS;
#endif
}

SysError unlink_file(const char* path) {
  return ::unlink(path) == 0 ? 0 : errno;
}

SysError identify_file(const char* path, FileIdentity& identity) {
  struct stat file_status {};
  if (::lstat(path, &file_status) != 0) {
    return errno;
  }
  identity = {static_cast<std::uint64_t>(file_status.st_dev),
              static_cast<std::uint64_t>(file_status.st_ino)};
  return 0;
}

// Whether a failed fchown or fchmod says that the filesystem keeps no
// owners or modes of its own (FAT, exFAT, some FUSE filesystems), rather
// than that this user may not change them.
bool has_no_owners(int error) {
  return error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

// Gives the new file `fd` what protected the regular file `path` it is to
// replace, as a file opened for writing would have kept it: its owner and
// group where this user may give them (`result` tells who owns it then),
// its permission bits and its access ACL.
SysError keep_protection(const char* path, const struct stat& replaced, int fd,
                         ReplaceResult& result) {
  result.owner_before = {replaced.st_uid, replaced.st_gid};
  struct stat made {};
  if (::fstat(fd, &made) != 0) {
    return errno;
  }
  // The owner is given only where the new file does not have it already:
  // some filesystems have no owners to give (FAT through FUSE answers
  // fchown with ENOSYS, whatever the owner), and there every file has the
  // same one anyway.
  if ((made.st_uid != replaced.st_uid || made.st_gid != replaced.st_gid) &&
      ::fchown(fd, replaced.st_uid, replaced.st_gid) != 0) {
    if (errno == EPERM) {
      // Another user's file: the group at least, where it is one of this
      // user's; else the new file keeps the group it was made with.
      const int group_kept = ::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid);
      (void)group_kept;
    } else if (!has_no_owners(errno)) {
      return errno;
    }
  }
  struct stat now {};
  if (::fstat(fd, &now) != 0) {
    return errno;
  }
  result.owner_after = {now.st_uid, now.st_gid};
  const mode_t permissions = replaced.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO);
  if ((now.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO)) != permissions &&
      ::fchmod(fd, permissions) != 0 && !has_no_owners(errno)) {
    return errno;
  }
#if defined(__linux__)
  // The access ACL is kept as the extended attribute the kernel stores it in;
  // set after the mode, since it sets the group bits (its mask) itself.
  constexpr const char* kAccessAcl = "system.posix_acl_access";
  const ssize_t size = ::lgetxattr(path, kAccessAcl, nullptr, 0);
  if (size < 0) {
    return errno == ENODATA || errno == ENOTSUP ? 0 : errno;
  }
  std::string acl(static_cast<std::size_t>(size), '\0');
  const ssize_t read = ::lgetxattr(path, kAccessAcl, acl.data(), acl.size());
  if (read < 0) {
    return errno;
  }
  if (::fsetxattr(fd, kAccessAcl, acl.data(), static_cast<std::size_t>(read), 0) != 0) {
    return errno;
  }
#else
  (void)path;
#endif
  return 0;
}

unsigned long process_id() {
  static const auto id = static_cast<unsigned long>(::getpid());
  return id;
}

// Makes a new temporary file beside `path`, open for writing.
SysError create_temporary(const char* path, int& fd, std::string& temporary) {
  // 0666 lets the umask decide the mode, as for any new file.
  return create_temporary_beside(
      path, process_id(),
      [&](const std::string& name) {
        fd = retry_on_eintr(
            [&] { return ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); });
        return fd < 0 ? errno : 0;
      },
      [](SysError error) { return error == EEXIST; }, temporary);
}

}  // namespace

RealDisk::~RealDisk() {
  if (spare_ >= 0) {
    ::close(spare_);
  }
}

SysError RealDisk::prepare_replacement(const char* /*file*/) {
  const auto hold = hold_descriptors();
  if (spare_ < 0) {
    const int held = held_descriptor();
    spare_ =
        held >= 0 ? ::fcntl(held, F_DUPFD_CLOEXEC, 0) : ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  }
  return spare_ < 0 && (errno == EMFILE || errno == ENFILE) ? errno : 0;
}

int RealDisk::held_descriptor() const {
  return lock_ ? lock_->directory_descriptor() : -1;
}

SysError RealDisk::enter_directory(const std::string& dir) {
  // What chdir would meet: the directory must be one, and searchable.
  struct stat status {};
  if (::stat(dir.c_str(), &status) != 0) {
    return errno;
  }
  if (!S_ISDIR(status.st_mode)) {
    return ENOTDIR;
  }
  identity_ = {static_cast<std::uint64_t>(status.st_dev),
               static_cast<std::uint64_t>(status.st_ino)};
  if (::faccessat(AT_FDCWD, dir.c_str(), X_OK, AT_EACCESS) != 0) {
    return errno;
  }
  directory_ = dir.ends_with('/') ? dir : dir + '/';
  return 0;
}

std::string RealDisk::directory_path() const {
  return directory_.empty() ? "." : directory_;
}

DirectoryClaim RealDisk::claim_directory() {
  lock_.emplace(DirectoryLock::take(directory_path()));
  return lock_->claim();
}

SysError RealDisk::rename_no_replace(const char* from_name, const char* to_name) {
  const std::string from_path = path_of(from_name);
  const std::string to_path = path_of(to_name);
  const char* from = from_path.c_str();
  const char* to = to_path.c_str();
  const SysError error = atomic_rename_no_replace(from, to);
  if (error != EINVAL && error != ENOSYS) {
    return error;
  }
  const SysError link_error = rename_by_link(
      from, to,
      {.link = [](const char* existing,
                  const char* new_name) { return ::link(existing, new_name) == 0 ? 0 : errno; },
       .unlink = unlink_file,
       .identify = identify_file});
  if (link_error != EPERM && link_error != ENOTSUP && link_error != EOPNOTSUPP) {
    return link_error;
  }
  // A filesystem with neither (FAT, some network mounts): check, then
  // rename. Only a file created between the two steps could be replaced.
  struct stat target_status {};
  if (::lstat(to, &target_status) == 0) {
    return EEXIST;
  }
  return ::rename(from, to) == 0 ? 0 : errno;
}

ReplaceResult RealDisk::replace_file(const char* file, std::string_view contents) {
  const std::string full_path = path_of(file);
  const char* path = full_path.c_str();
  std::optional<struct stat> replaced;
  if (const SysError error = check_replace(
          path, DirectoryFacts::look_up(directory_of(path), held_descriptor()), replaced);
      error != 0) {
    return {.error = error};
  }
#if defined(PAIRCONV_FAULT_MANIFEST_IN_PLACE)
  // The power-cut suite's broken build: the manifest truncated and written
  // in place, so that a cut can leave it torn. The truncation is synced
  // before the data is written, so that every recording holds the torn
  // state, however the filesystem groups its commits.
  {
    const int in_place = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (in_place < 0) {
      return {.error = errno};
    }
    (void)::fsync(in_place);
    const SysError error = write_all(in_place, contents);
    ::close(in_place);
    return {.error = error};
  }
#endif
  std::string temporary;
  int fd = -1;
  {
    // The descriptor set aside before the first rename makes room for it.
    const auto hold = hold_descriptors();
    if (spare_ >= 0) {
      ::close(spare_);
      spare_ = -1;
    }
    if (const SysError error = create_temporary(path, fd, temporary); error != 0) {
      return {.error = error, .temporary_file = true};
    }
  }
  ReplaceResult result;
  SysError error = replaced ? keep_protection(path, *replaced, fd, result) : 0;
  if (error == 0) {
    error = write_all(fd, contents);
  }
  // Not synced here: the run syncs the filesystem once, at its end. But a
  // manifest that replaces another is to be the old one or the new one
  // after a power cut too, and where the rename may commit first (XFS)
  // only its data written first keeps that: a first conversion, which
  // replaces none, waits for nothing.
  if (error == 0 && replaced && may_commit_rename_before_data(fd) && ::fdatasync(fd) != 0) {
    error = errno;
  }
  if (::close(fd) != 0 && error == 0) {
    error = errno;
  }
  if (error == 0 && ::rename(temporary.c_str(), path) != 0) {
    error = errno;
  }
  if (error != 0) {
    if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) {
      return {.error = error,
              .left_behind = temporary.substr(directory_.size()),
              .left_behind_error = errno};
    }
    return {.error = error};
  }
  return result;
}

SysError RealDisk::write_new_file(const char* file, std::string_view contents) {
  const std::string path = path_of(file);
  std::string temporary;
  int fd = -1;
  if (const SysError error =
          opened_holding_descriptors([&] { return create_temporary(path.c_str(), fd, temporary); });
      error != 0) {
    return error;
  }
  SysError error = write_all(fd, contents);
  if (::close(fd) != 0 && error == 0) {
    error = errno;
  }
  if (error == 0) {
    error = rename_no_replace(temporary.substr(directory_.size()).c_str(), file);
  }
  if (error != 0) {
    ::unlink(temporary.c_str());
  }
  return error;
}

bool RealDisk::names_a_regular_file_or_nothing(const char* file) {
  struct stat status {};
  if (::lstat(path_of(file).c_str(), &status) != 0) {
    return errno == ENOENT;
  }
  return S_ISREG(status.st_mode);
}

SysError RealDisk::write_into(const char* file, std::string_view contents) {
  const std::string path = path_of(file);
  const int fd = opened_holding_descriptors([&] {
    return retry_on_eintr(
        [&] { return ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY); });
  });
  if (fd < 0) {
    return errno;
  }
  SysError error = write_all(fd, contents);
  if (::close(fd) != 0 && error == 0) {
    error = errno;
  }
  return error;
}

SysError RealDisk::sync_filesystem() {
#if defined(PAIRCONV_FAULT_NO_FINAL_SYNC)
  return 0;  // the power-cut suite's broken build: nothing is synced
#elif defined(__linux__)
  const int held = held_descriptor();
  const int fd = held >= 0 ? held : opened_holding_descriptors([&] {
    return ::open(directory_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  });
  if (fd < 0 && (errno == EACCES || errno == EPERM)) {
    // A directory one may write and search but not read cannot be opened
    // for syncfs (which takes no O_PATH descriptor): every filesystem is
    // synced instead, which Linux waits for as it waits for syncfs.
    ::sync();
    return 0;
  }
  if (fd < 0) {
    return errno;
  }
  const SysError error = ::syncfs(fd) == 0 ? 0 : errno;
  if (fd != held) {
    ::close(fd);
  }
  return error;
#else
  ::sync();
  return 0;
#endif
}

SysError RealDisk::read_file_start(const char* file, std::size_t max_bytes, std::string& contents) {
  const std::string path = path_of(file);
  const int fd = retry_on_eintr([&] {
    const auto hold = hold_descriptors();
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  });
  if (fd < 0) {
    return errno;
  }
  struct stat file_status {};
  const SysError type_error = ::fstat(fd, &file_status) != 0 ? errno
                              : S_ISREG(file_status.st_mode) ? 0
                                                             : kNotRegularFile;
  if (type_error != 0) {
    ::close(fd);
    return type_error;
  }
  const SysError error =
      read_up_to(max_bytes, contents, [&](char* buffer, std::size_t size, std::size_t& got) {
        const ssize_t count = retry_on_eintr([&] { return ::read(fd, buffer, size); });
        got = count > 0 ? static_cast<std::size_t>(count) : 0;
        return count < 0 ? errno : 0;
      });
  ::close(fd);
  return error;
}

SysError RealDisk::identify(const char* path, FileIdentity& identity) {
  if (identity_ && std::strcmp(path, ".") == 0) {
    identity = *identity_;
    return 0;
  }
  return identify_file(path_of(path).c_str(), identity);
}

bool RealDisk::same_contents(const char* a, const char* b) {
  const auto open_regular = [&](const char* name) {
    const int fd = opened_holding_descriptors([&] {
      return ::open(path_of(name).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    });
    struct stat status {};
    if (fd >= 0 && (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
      ::close(fd);
      return -1;
    }
    return fd;
  };
  const int a_fd = open_regular(a);
  if (a_fd < 0) {
    return false;
  }
  const int b_fd = open_regular(b);
  const bool same = b_fd >= 0 && numbers_cannot_tell(a_fd, b_fd) && same_bytes(a_fd, b_fd);
  ::close(a_fd);
  if (b_fd >= 0) {
    ::close(b_fd);
  }
  return same;
}

SysError RealDisk::remove_file(const char* path) {
  return unlink_file(path_of(path).c_str());
}

SysError RealDisk::list_directory(const std::function<void(std::string_view name)>& visit) {
  DIR* directory = opened_holding_descriptors([&] { return ::opendir(directory_path().c_str()); });
  if (directory == nullptr) {
    return errno;
  }
  errno = 0;
  while (const dirent* entry = ::readdir(directory)) {
    visit(entry->d_name);
    errno = 0;
  }
  const SysError error = errno;
  ::closedir(directory);
  return error;
}

std::string RealDisk::describe_error(SysError error) const {
  if (error == kNotRegularFile) {
    return "Not a regular file";
  }
  return std::strerror(error);
}

bool RealDisk::is_permission_denied(SysError error) const {
  return error == EACCES || error == EPERM;
}

bool RealDisk::is_already_exists(SysError error) const {
  return error == EEXIST;
}

bool RealDisk::is_not_found(SysError error) const {
  return error == ENOENT;
}

}  // namespace pairconv
