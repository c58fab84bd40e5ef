#include "log_writes.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace powercut {
namespace {

constexpr std::uint64_t log_magic = 0x6a736677736872;

std::uint64_t le64(const char* p) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i)
    value = (value << 8) | static_cast<unsigned char>(p[i]);
  return value;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read '" + path + "'");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

[[noreturn]] void fail_errno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

void write_all(int fd, const char* data, std::size_t length, std::uint64_t offset,
               const std::string& path) {
  while (length != 0) {
    const ssize_t done = pwrite(fd, data, length, static_cast<off_t>(offset));
    if (done < 0)
      fail_errno("cannot write '" + path + "'");
    data += done;
    length -= static_cast<std::size_t>(done);
    offset += static_cast<std::uint64_t>(done);
  }
}

}  // namespace

WriteLog::WriteLog(const std::string& path, std::uint64_t disk_size) : bytes_(read_file(path)) {
  if (bytes_.size() < 32 || le64(bytes_.data()) != log_magic || le64(bytes_.data() + 8) != 1)
    throw std::runtime_error("'" + path + "' is not a dm-log-writes log of version 1");
  counted_ = le64(bytes_.data() + 16);
  std::uint64_t sector_size = 0;
  for (int i = 3; i >= 0; --i)
    sector_size = (sector_size << 8) | static_cast<unsigned char>(bytes_[24 + i]);
  if (sector_size < 512 || sector_size % 512 != 0)
    throw std::runtime_error("'" + path + "': bad sector size");
  // Entry 0 is the log's own mark at its start; the disk's writes follow.
  std::uint64_t at = sector_size;
  for (std::uint64_t index = 0; at + sector_size <= bytes_.size(); ++index) {
    const char* header = bytes_.data() + at;
    LogEntry entry;
    entry.offset = le64(header) * sector_size;
    const std::uint64_t sectors = le64(header + 8);
    entry.length = sectors * sector_size;
    entry.flags = le64(header + 16);
    entry.data = at + sector_size;
    const bool plausible = (entry.flags & ~(log_flush | log_fua | log_discard | log_mark)) == 0 &&
                           (entry.flags != 0 || sectors != 0) &&
                           entry.offset + entry.length <= disk_size;
    const std::uint64_t data_bytes = (entry.flags & log_discard) != 0 ? 0 : entry.length;
    if (!plausible || entry.data + data_bytes > bytes_.size()) {
      if (index < counted_)
        throw std::runtime_error("'" + path + "': entry " + std::to_string(index) + " is torn");
      break;
    }
    at = entry.data + data_bytes;
    if ((entry.flags & log_mark) != 0 && sectors == 0 && (entry.flags & log_flush) == 0)
      continue;
    entries_.push_back(entry);
  }
}

SparseImage SparseImage::read(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    fail_errno("cannot open '" + path + "'");
  SparseImage image;
  image.size_ = static_cast<std::uint64_t>(lseek(fd, 0, SEEK_END));
  std::string buffer(block, '\0');
  off_t at = 0;
  while (true) {
    const off_t data = lseek(fd, at, SEEK_DATA);
    if (data < 0)
      break;
    const off_t hole = lseek(fd, data, SEEK_HOLE);
    for (off_t b = data / block * block; b < hole; b += block) {
      const ssize_t got = pread(fd, buffer.data(), block, b);
      if (got <= 0)
        break;
      std::fill(buffer.begin() + got, buffer.end(), '\0');
      if (std::any_of(buffer.begin(), buffer.end(), [](char c) { return c != 0; }))
        image.blocks_[static_cast<std::uint64_t>(b) / block] = buffer;
    }
    at = hole;
  }
  close(fd);
  return image;
}

void SparseImage::apply(const WriteLog& log, const LogEntry& entry) {
  if (!entry.is_write())
    return;
  const char* data = log.data(entry);
  for (std::uint64_t at = entry.offset; at < entry.offset + entry.length;) {
    const std::uint64_t number = at / block;
    const std::uint64_t within = at % block;
    const std::uint64_t take = std::min(block - within, entry.offset + entry.length - at);
    auto [it, added] = blocks_.try_emplace(number, std::string(block, '\0'));
    std::memcpy(it->second.data() + within, data + (at - entry.offset), take);
    at += take;
  }
}

void SparseImage::write_to(const std::string& path) const {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0)
    fail_errno("cannot create '" + path + "'");
  if (ftruncate(fd, static_cast<off_t>(size_)) != 0)
    fail_errno("cannot size '" + path + "'");
  std::string run;
  std::uint64_t run_start = 0;
  std::uint64_t next = 0;
  for (const auto& [number, bytes] : blocks_) {
    if (!run.empty() && number != next) {
      write_all(fd, run.data(), run.size(), run_start * block, path);
      run.clear();
    }
    if (run.empty())
      run_start = number;
    run += bytes;
    next = number + 1;
  }
  if (!run.empty())
    write_all(fd, run.data(), run.size(), run_start * block, path);
  close(fd);
}

void write_state(const SparseImage& image, const WriteLog& log,
                 const std::vector<const LogEntry*>& entries, const std::string& path) {
  image.write_to(path);
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0)
    fail_errno("cannot open '" + path + "'");
  for (const LogEntry* entry : entries) {
    if (entry->is_write())
      write_all(fd, log.data(*entry), entry->length, entry->offset, path);
  }
  close(fd);
}

bool same_bytes(const std::string& a, const std::string& b, std::string& where) {
  std::ifstream one(a, std::ios::binary);
  std::ifstream two(b, std::ios::binary);
  if (!one || !two) {
    where = "cannot read both images";
    return false;
  }
  std::string x(1 << 20, '\0');
  std::string y(1 << 20, '\0');
  for (std::uint64_t at = 0;; at += x.size()) {
    one.read(x.data(), static_cast<std::streamsize>(x.size()));
    two.read(y.data(), static_cast<std::streamsize>(y.size()));
    const auto got_one = one.gcount();
    const auto got_two = two.gcount();
    if (got_one != got_two) {
      where = "sizes differ";
      return false;
    }
    if (std::memcmp(x.data(), y.data(), static_cast<std::size_t>(got_one)) != 0) {
      auto [p, q] = std::mismatch(x.begin(), x.begin() + got_one, y.begin());
      where = "byte " + std::to_string(at + static_cast<std::uint64_t>(p - x.begin()));
      return false;
    }
    if (got_one == 0)
      return true;
  }
}

}  // namespace powercut
