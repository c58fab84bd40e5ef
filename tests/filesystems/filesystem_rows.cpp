#include "filesystem_rows.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/loop.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

namespace pairconv::testing {

namespace fs = std::filesystem;

namespace {

// How long a tool, a driver or a server may take to answer: far longer
// than any of them takes; only a hang reaches it.
constexpr int kAnswerLimitMs = 60'000;

std::string reason(int error) {
  return std::strerror(error);
}

[[noreturn]] void fail(const std::string& what, int error) {
  throw std::runtime_error(what + ": " + reason(error));
}

void require_root() {
  if (::geteuid() != 0) {
    throw Unavailable("mounting a filesystem needs root");
  }
}

void require_fuse() {
  const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (fuse < 0) {
    throw Unavailable("no FUSE (/dev/fuse: " + reason(errno) + ")");
  }
  ::close(fuse);
}

// The full path of the program `name`, which `package` installs.
std::string tool(const std::string& name, const std::string& package) {
  const char* path = std::getenv("PATH");
  std::stringstream directories(std::string(path != nullptr ? path : "") +
                                ":/usr/local/sbin:/usr/sbin:/sbin:/usr/bin:/bin");
  for (std::string directory; std::getline(directories, directory, ':');) {
    const fs::path candidate = fs::path(directory) / name;
    if (!directory.empty() && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate.string();
    }
  }
  throw Unavailable("no " + name + " (package " + package + ")");
}

// Runs a tool to its end; one that fails fails the test with its words.
void run_tool(const std::vector<std::string>& words) {
  const RunResult result = wait_for(start_command("/", words));
  if (result.status != 0) {
    std::string command;
    for (const std::string& word : words) {
      command += (command.empty() ? "" : " ") + word;
    }
    throw std::runtime_error("`" + command + "` ended with status " +
                             std::to_string(result.status) + ": " + result.out + result.err);
  }
}

void make_image(const fs::path& image, std::uintmax_t megabytes) {
  write_file(image, "");
  fs::resize_file(image, megabytes << 20);  // sparse: costs what is written
}

fs::path make_directory(const fs::path& path, fs::perms mode = fs::perms(0755)) {
  fs::create_directories(path);
  fs::permissions(path, mode);
  return path;
}

// Whether `target` is a mount point now, by the mount table open as `table`
// (/proc/self/mountinfo: its fifth field, with blanks and backslashes
// written as octal escapes, which the test's paths do not hold).
bool mounted_at(int table, const fs::path& target) {
  std::string text;
  char buffer[8192];
  ::lseek(table, 0, SEEK_SET);
  for (ssize_t got = 0; (got = ::read(table, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string field;
    for (int index = 0; index < 5 && fields >> field; ++index) {
    }
    if (field == target.string()) {
      return true;
    }
  }
  return false;
}

// A program of the test's own running beside it (a FUSE driver in the
// foreground, an ssh server), killed by the kernel should the test process
// die first.
struct Daemon {
  pid_t pid = -1;
  int pidfd = -1;  // readable once it has ended
};

Daemon start_daemon(const std::vector<std::string>& words, int output) {
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    fail("fork", errno);
  }
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) {
      ::_exit(126);
    }
    const int nothing = ::open("/dev/null", O_RDONLY);
    ::dup2(nothing, STDIN_FILENO);
    ::dup2(output, STDOUT_FILENO);
    ::dup2(output, STDERR_FILENO);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
      std::signal(signal_number, SIG_DFL);
    }
    std::vector<char*> argv;
    for (const std::string& word : words) {
      argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0) {
    const int error = errno;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    fail("pidfd_open", error);
  }
  return {pid, pidfd};
}

// Whether the daemon ends within the limit; it is reaped if it does.
bool ended(Daemon& daemon) {
  pollfd end{.fd = daemon.pidfd, .events = POLLIN, .revents = 0};
  while (::poll(&end, 1, kAnswerLimitMs) < 0 && errno == EINTR) {
  }
  if ((end.revents & POLLIN) == 0) {
    return false;
  }
  ::waitpid(daemon.pid, nullptr, 0);
  ::close(daemon.pidfd);
  daemon = {};
  return true;
}

void stop(Daemon& daemon, int signal_number) {
  if (daemon.pid < 0) {
    return;
  }
  ::kill(daemon.pid, signal_number);
  if (!ended(daemon)) {
    ::kill(daemon.pid, SIGKILL);
    ended(daemon);
    throw std::runtime_error("a daemon did not end when told to; killed it");
  }
}

// Unmounts `target`, lazily where it is still busy.
void unmount(const fs::path& target) {
  if (::umount2(target.c_str(), 0) != 0) {
    const int error = errno;
    if (error != EBUSY || ::umount2(target.c_str(), MNT_DETACH) != 0) {
      fail("cannot unmount " + target.string(), error);
    }
    throw std::runtime_error(target.string() + " was busy: detached it");
  }
}

// Starts a FUSE driver in the foreground (`words` end with its mount
// point) and returns once its filesystem is mounted at `target`, seen in
// the mount table, which tells each change to whoever polls it.
void mount_by_daemon(MountedFilesystem& mounted, const std::string& what,
                     const std::vector<std::string>& words, const fs::path& target) {
  const int table = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
  if (table < 0) {
    fail("/proc/self/mountinfo", errno);
  }
  const fs::path log = mounted.scratch() / (what + ".log");
  const int output = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  auto daemon = std::make_shared<Daemon>(start_daemon(words, output));
  ::close(output);
  mounted.on_teardown("stop " + what, [daemon, what, log] {
    if (daemon->pid >= 0 && !ended(*daemon)) {
      stop(*daemon, SIGKILL);
      throw std::runtime_error(what + " did not end once unmounted; killed it: " + read_file(log));
    }
  });
  const fs::path where = fs::canonical(target);  // as the mount table names it
  while (!mounted_at(table, where)) {
    pollfd events[2] = {{.fd = table, .events = POLLPRI, .revents = 0},
                        {.fd = daemon->pidfd, .events = POLLIN, .revents = 0}};
    int ready = 0;
    while ((ready = ::poll(events, 2, kAnswerLimitMs)) < 0 && errno == EINTR) {
    }
    if (ready == 0) {
      ::close(table);
      stop(*daemon, SIGKILL);
      throw std::runtime_error(what + " did not mount within a minute: " + read_file(log));
    }
    if ((events[1].revents & POLLIN) != 0 && !mounted_at(table, where)) {
      ::close(table);
      ended(*daemon);
      throw std::runtime_error(what + " ended without mounting: " + read_file(log));
    }
  }
  ::close(table);
  mounted.on_teardown("unmount " + target.string(), [target] { unmount(target); });
}

// Mounts with mount(2); a filesystem type the kernel does not know, with
// no module to load, skips the row.
void mount_in_kernel(MountedFilesystem& mounted, const std::string& source, const fs::path& target,
                     const std::string& type, const std::string& options = "") {
  if (::mount(source.c_str(), target.c_str(), type.c_str(), 0,
              options.empty() ? nullptr : options.c_str()) != 0) {
    const int error = errno;
    if (error == ENODEV) {
      throw Unavailable("the kernel has no " + type + " driver (mount: " + reason(error) + ")");
    }
    if (error == EPERM) {
      throw Unavailable("mounting is not allowed here (mount: " + reason(error) + ")");
    }
    fail("cannot mount " + type + " on " + target.string(), error);
  }
  mounted.on_teardown("unmount " + target.string(), [target] { unmount(target); });
}

// Attaches `image` to a free loop device, which detaches itself once
// nothing holds it: once the test closes it and what was mounted from it
// is unmounted. Returns the device's path.
std::string attach_loop_device(MountedFilesystem& mounted, const fs::path& image) {
  const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
  if (control < 0) {
    throw Unavailable("no loop device (/dev/loop-control: " + reason(errno) + ")");
  }
  const int backing = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
  if (backing < 0) {
    const int error = errno;
    ::close(control);
    fail("cannot open " + image.string(), error);
  }
  // Another process may take the free device first: then the next one.
  for (int attempt = 0; attempt < 32; ++attempt) {
    const int number = ::ioctl(control, LOOP_CTL_GET_FREE);
    if (number < 0) {
      const int error = errno;
      ::close(control);
      ::close(backing);
      throw Unavailable("no free loop device (" + reason(error) + ")");
    }
    const std::string device = "/dev/loop" + std::to_string(number);
    const int fd = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
      const int error = errno;
      ::close(control);
      ::close(backing);
      throw Unavailable("no loop device (" + device + ": " + reason(error) + ")");
    }
    loop_config config{};
    config.fd = static_cast<unsigned int>(backing);
    config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
    std::snprintf(reinterpret_cast<char*>(config.info.lo_file_name), LO_NAME_SIZE, "%s",
                  image.c_str());
    if (::ioctl(fd, LOOP_CONFIGURE, &config) == 0) {
      ::close(control);
      ::close(backing);
      mounted.on_teardown("release " + device, [fd] { ::close(fd); });
      return device;
    }
    const int error = errno;
    ::close(fd);
    if (error != EBUSY) {
      ::close(control);
      ::close(backing);
      fail("cannot attach " + image.string() + " to " + device, error);
    }
  }
  ::close(control);
  ::close(backing);
  throw Unavailable("every loop device was taken while the test tried them");
}

// The root of a mounted filesystem is where the test's files go.
void use_root(MountedFilesystem& mounted, const fs::path& root, const Tree& initial) {
  mounted.set_root(root);
  write_tree(root, initial);
}

// A filesystem made on an image file by `mkfs` and mounted through a loop
// device by the kernel.
void mount_image_in_kernel(MountedFilesystem& mounted, const fs::path& mount_point,
                           const std::string& type, std::vector<std::string> mkfs,
                           std::uintmax_t megabytes, const std::string& options = "") {
  require_root();
  const fs::path image = mounted.scratch() / (type + ".img");
  make_image(image, megabytes);
  mkfs.push_back(image.string());
  run_tool(mkfs);
  const std::string device = attach_loop_device(mounted, image);
  make_directory(mount_point);
  mount_in_kernel(mounted, device, mount_point, type, options);
}

void mount_kernel_row(MountedFilesystem& mounted, const Tree& initial, const std::string& type,
                      std::vector<std::string> mkfs, std::uintmax_t megabytes,
                      const std::string& options = "") {
  const fs::path mount_point = mounted.scratch() / "mnt";
  mount_image_in_kernel(mounted, mount_point, type, std::move(mkfs), megabytes, options);
  use_root(mounted, mount_point, initial);
}

// overlayfs: the pairs in a lower directory, the changes in an upper one on
// the filesystem `upper` mounts at the directory it is given.
void mount_overlay(MountedFilesystem& mounted, const Tree& initial,
                   const std::function<void(const fs::path&)>& upper) {
  require_root();
  const fs::path lower = make_directory(mounted.scratch() / "lower");
  write_tree(lower, initial);
  const fs::path upper_fs = make_directory(mounted.scratch() / "upper-fs");
  upper(upper_fs);
  const fs::path upper_dir = make_directory(upper_fs / "upper");
  const fs::path work_dir = make_directory(upper_fs / "work");
  const fs::path mount_point = make_directory(mounted.scratch() / "mnt");
  mount_in_kernel(mounted, "overlay", mount_point, "overlay",
                  "lowerdir=" + lower.string() + ",upperdir=" + upper_dir.string() +
                      ",workdir=" + work_dir.string());
  mounted.set_root(mount_point);
}

// A free TCP port on the loopback address, as the kernel hands one out.
int free_loopback_port() {
  const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (sock < 0 || ::bind(sock, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    fail("cannot find a free loopback port", errno);
  }
  ::close(sock);
  return ntohs(address.sin_port);
}

// Reads the server's log from `pipe` until a line holding `ready` or its
// end, and returns what it read.
std::string read_log_until(int pipe, const std::string& ready) {
  std::string log;
  char buffer[1024];
  while (log.find(ready) == std::string::npos) {
    pollfd readable{.fd = pipe, .events = POLLIN, .revents = 0};
    int answered = 0;
    while ((answered = ::poll(&readable, 1, kAnswerLimitMs)) < 0 && errno == EINTR) {
    }
    const ssize_t got = answered > 0 ? ::read(pipe, buffer, sizeof buffer) : -1;
    if (got <= 0) {
      break;
    }
    log.append(buffer, static_cast<std::size_t>(got));
  }
  return log;
}

// An sshd of the test's own on a free loopback port, with a throwaway
// host key, letting root in with a key of the test's alone; the sshfs
// client mounts `remote` through it.
void mount_sshfs(MountedFilesystem& mounted, const Tree& initial) {
  require_root();
  require_fuse();
  const std::string sshd = tool("sshd", "openssh-server");
  const std::string keygen = tool("ssh-keygen", "openssh-client");
  tool("ssh", "openssh-client");
  const std::string sshfs = tool("sshfs", "sshfs");
  const fs::path keys = make_directory(mounted.scratch() / "ssh", fs::perms(0700));
  for (const char* key : {"host_key", "client_key"}) {
    run_tool({keygen, "-q", "-t", "ed25519", "-N", "", "-C", "pairconv-test", "-f",
              (keys / key).string()});
  }
  fs::copy_file(keys / "client_key.pub", keys / "authorized_keys");
  // sshd wants its privilege separation directory, which its service
  // makes at boot; where no service runs (a chroot), it is made here.
  fs::create_directories("/run/sshd");
  const fs::path remote = make_directory(mounted.scratch() / "remote");
  write_tree(remote, initial);

  // The port is free when asked for, and could be taken before sshd binds
  // it: then another.
  int port = 0;
  std::string log;
  for (int attempt = 0; attempt < 5 && port == 0; ++attempt) {
    const int candidate = free_loopback_port();
    const fs::path config = keys / "sshd_config";
    write_file(config, "ListenAddress 127.0.0.1:" + std::to_string(candidate) +
                           "\n"
                           "HostKey " +
                           (keys / "host_key").string() +
                           "\n"
                           "AuthorizedKeysFile " +
                           (keys / "authorized_keys").string() +
                           "\n"
                           "PidFile none\n"
                           "PermitRootLogin prohibit-password\n"
                           "PubkeyAuthentication yes\n"
                           "PasswordAuthentication no\n"
                           "KbdInteractiveAuthentication no\n"
                           "UsePAM no\n"
                           "StrictModes no\n"
                           "AllowUsers root\n"
                           "Subsystem sftp internal-sftp\n");
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
      fail("pipe", errno);
    }
    // The log goes on after the test stops reading it: a full pipe then
    // drops lines rather than holding the server.
    ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    auto server =
        std::make_shared<Daemon>(start_daemon({sshd, "-D", "-e", "-f", config.string()}, ends[1]));
    ::close(ends[1]);
    const int log_pipe = ends[0];
    log = read_log_until(log_pipe, "Server listening on");
    if (log.find("Server listening on") == std::string::npos) {
      stop(*server, SIGKILL);
      ::close(log_pipe);
      if (log.find("Address already in use") != std::string::npos) {
        continue;
      }
      throw std::runtime_error("sshd did not start: " + log);
    }
    mounted.on_teardown("stop sshd", [server, log_pipe] {
      stop(*server, SIGTERM);
      ::close(log_pipe);
    });
    port = candidate;
  }
  if (port == 0) {
    throw std::runtime_error("sshd found no free port: " + log);
  }
  const fs::path mount_point = make_directory(mounted.scratch() / "mnt");
  mount_by_daemon(mounted, "sshfs",
                  {sshfs, "-f", "-p", std::to_string(port), "-F", "/dev/null", "-o",
                   "IdentityFile=" + (keys / "client_key").string() +
                       ",IdentitiesOnly=yes,BatchMode=yes,StrictHostKeyChecking=no,"
                       "UserKnownHostsFile=/dev/null,LogLevel=ERROR",
                   "root@127.0.0.1:" + remote.string(), mount_point.string()},
                  mount_point);
  mounted.set_root(mount_point);
}

// A FUSE driver serving an image made by `mkfs`: from the image file
// itself, or through a loop device where the driver wants a block device.
void mount_image_by_fuse(MountedFilesystem& mounted, const Tree& initial, const std::string& what,
                         std::vector<std::string> mkfs, std::uintmax_t megabytes, bool block_device,
                         const std::function<std::vector<std::string>(
                             const std::string& source, const std::string& mount_point)>& driver) {
  require_root();
  require_fuse();
  const fs::path image = mounted.scratch() / (what + ".img");
  make_image(image, megabytes);
  mkfs.push_back(image.string());
  run_tool(mkfs);
  const std::string source = block_device ? attach_loop_device(mounted, image) : image.string();
  const fs::path mount_point = make_directory(mounted.scratch() / "mnt");
  mount_by_daemon(mounted, what, driver(source, mount_point.string()), mount_point);
  use_root(mounted, mount_point, initial);
}

}  // namespace

MountedFilesystem::MountedFilesystem() {
  // Others (the user nobody) may pass through to the mount points.
  fs::permissions(scratch_.path(), fs::perms(0711));
}

MountedFilesystem::~MountedFilesystem() {
  for (auto step = teardown_.rbegin(); step != teardown_.rend(); ++step) {
    try {
      step->second();
    } catch (const std::exception& error) {
      ADD_FAILURE() << "cleaning up (" << step->first << "): " << error.what();
    }
  }
}

void MountedFilesystem::on_teardown(std::string what, std::function<void()> step) {
  teardown_.emplace_back(std::move(what), std::move(step));
}

const std::vector<FilesystemRow>& filesystem_rows() {
  static const std::vector<FilesystemRow> rows = {
      {"ext4", true,
       [](MountedFilesystem& mounted, const Tree& initial) {
         mount_kernel_row(mounted, initial, "ext4", {tool("mkfs.ext4", "e2fsprogs"), "-q", "-F"},
                          64);
       }},
      {"xfs", true,
       [](MountedFilesystem& mounted, const Tree& initial) {
         // mkfs.xfs makes nothing smaller than 300 MB.
         mount_kernel_row(mounted, initial, "xfs", {tool("mkfs.xfs", "xfsprogs"), "-q", "-f"}, 320);
       }},
      {"btrfs", true,
       [](MountedFilesystem& mounted, const Tree& initial) {
         mount_kernel_row(mounted, initial, "btrfs",
                          {tool("mkfs.btrfs", "btrfs-progs"), "-q", "-f"}, 256);
       }},
      {"tmpfs", true,
       [](MountedFilesystem& mounted, const Tree& initial) {
         require_root();
         const fs::path mount_point = make_directory(mounted.scratch() / "mnt");
         mount_in_kernel(mounted, "tmpfs", mount_point, "tmpfs", "mode=0755,size=64m");
         use_root(mounted, mount_point, initial);
       }},
      {"vfat_kernel", false,
       [](MountedFilesystem& mounted, const Tree& initial) {
         mount_kernel_row(mounted, initial, "vfat", {tool("mkfs.vfat", "dosfstools")}, 64);
       }},
      {"exfat_kernel", false,
       [](MountedFilesystem& mounted, const Tree& initial) {
         mount_kernel_row(mounted, initial, "exfat", {tool("mkfs.exfat", "exfatprogs")}, 64);
       }},
      {"fat_fusefat", false,
       [](MountedFilesystem& mounted, const Tree& initial) {
         const std::string fusefat = tool("fusefat", "fusefat");
         mount_image_by_fuse(mounted, initial, "fusefat", {tool("mkfs.vfat", "dosfstools")}, 64,
                             false, [&](const std::string& image, const std::string& mount_point) {
                               return std::vector<std::string>{fusefat, "-f",  "-o",
                                                               "rw+",   image, mount_point};
                             });
       }},
      {"exfat_fuse", false,
       [](MountedFilesystem& mounted, const Tree& initial) {
         const std::string driver = tool("mount.exfat-fuse", "exfat-fuse");
         // As root it mounts only a block device. -d keeps it in the
         // foreground (and logs to the scratch directory).
         mount_image_by_fuse(mounted, initial, "exfat-fuse", {tool("mkfs.exfat", "exfatprogs")}, 64,
                             true, [&](const std::string& device, const std::string& mount_point) {
                               return std::vector<std::string>{driver, "-d", device, mount_point};
                             });
       }},
      {"ntfs_3g", false,
       [](MountedFilesystem& mounted, const Tree& initial) {
         const std::string driver = tool("ntfs-3g", "ntfs-3g");
         mount_image_by_fuse(
             mounted, initial, "ntfs-3g", {tool("mkfs.ntfs", "ntfs-3g"), "-q", "-Q", "-F"}, 64,
             false, [&](const std::string& image, const std::string& mount_point) {
               return std::vector<std::string>{driver, "-o", "no_detach", image, mount_point};
             });
       }},
      {"overlayfs_upper_tmpfs", true,
       [](MountedFilesystem& mounted, const Tree& initial) {
         mount_overlay(mounted, initial, [&](const fs::path& upper) {
           mount_in_kernel(mounted, "tmpfs", upper, "tmpfs", "mode=0755,size=64m");
         });
       }},
      {"overlayfs_upper_ext4", true,
       [](MountedFilesystem& mounted, const Tree& initial) {
         const std::string mkfs = tool("mkfs.ext4", "e2fsprogs");
         mount_overlay(mounted, initial, [&](const fs::path& upper) {
           mount_image_in_kernel(mounted, upper, "ext4", {mkfs, "-q", "-F"}, 64);
         });
       }},
      {"sshfs_loopback", false, mount_sshfs},
  };
  return rows;
}

void write_tree(const fs::path& root, const Tree& tree) {
  for (const auto& [name, contents] : tree) {
    if (contents == "<dir>") {
      fs::create_directories(root / name);
    } else {
      fs::create_directories((root / name).parent_path());
      write_file(root / name, contents);
    }
  }
}

Renaming renaming_in(const fs::path& dir) {
  const fs::path from = dir / "probe-from";
  const fs::path to = dir / "probe-to";
  write_file(from, "probe\n");
  Renaming renaming;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    renaming.atomic = true;
    fs::rename(to, from);
  }
  if (::link(from.c_str(), to.c_str()) == 0) {
    renaming.links = true;
    fs::remove(to);
  }
  fs::remove(from);
  return renaming;
}

bool keeps_modes(const fs::path& dir) {
  const fs::path probe = dir / "probe-mode";
  write_file(probe, "probe\n");
  std::error_code ignored;
  fs::permissions(probe, fs::perms(0640), ignored);
  struct stat status {};
  const bool kept = ::stat(probe.c_str(), &status) == 0 && (status.st_mode & 07777) == 0640;
  fs::remove(probe);
  return kept;
}

void use_mounts_of_its_own() {
  if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0) {
    return;  // the rows skip themselves, or mount where the test is
  }
  // Where the root is a mount point (not in a chroot) its mounts may
  // propagate to the namespace left: no more.
  (void)::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
}

}  // namespace pairconv::testing
