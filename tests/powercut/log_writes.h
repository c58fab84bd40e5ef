// The log of a disk's writes in the dm-log-writes format, as QEMU's
// blklogwrites driver records it, and the disk rebuilt from any part of it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace powercut {

inline constexpr std::uint64_t log_flush = 1;
inline constexpr std::uint64_t log_fua = 2;
inline constexpr std::uint64_t log_discard = 4;
inline constexpr std::uint64_t log_mark = 8;

struct LogEntry {
  std::uint64_t offset = 0;  // bytes, on the disk
  std::uint64_t length = 0;  // bytes
  std::uint64_t flags = 0;
  std::uint64_t data = 0;  // where its data starts in the log file
  bool is_write() const { return length != 0 && (flags & log_discard) == 0; }
  bool is_flush() const { return (flags & (log_flush | log_fua)) != 0; }
};

class WriteLog {
 public:
  // Reads the whole log. The header's entry count is rewritten only on a
  // flush, so the entries after the last flush are read on for as long as
  // they look like entries; a log that ends inside an entry loses it.
  explicit WriteLog(const std::string& path, std::uint64_t disk_size);
  const std::vector<LogEntry>& entries() const { return entries_; }
  std::uint64_t counted_entries() const { return counted_; }
  const char* data(const LogEntry& entry) const { return bytes_.data() + entry.data; }

 private:
  std::string bytes_;
  std::vector<LogEntry> entries_;
  std::uint64_t counted_ = 0;
};

// A disk image held as its non-zero 4 KiB blocks, cheap to write out as a
// fresh sparse file for each state.
class SparseImage {
 public:
  static SparseImage read(const std::string& path);
  void apply(const WriteLog& log, const LogEntry& entry);
  void write_to(const std::string& path) const;
  std::uint64_t size() const { return size_; }

 private:
  static constexpr std::uint64_t block = 4096;
  std::uint64_t size_ = 0;
  std::map<std::uint64_t, std::string> blocks_;  // by number; a missing block is zeros
};

// Writes an image of the disk: IMAGE with ENTRIES of LOG applied in order.
void write_state(const SparseImage& image, const WriteLog& log,
                 const std::vector<const LogEntry*>& entries, const std::string& path);

// Whether two files hold the same bytes (a hole reads as zeros).
bool same_bytes(const std::string& a, const std::string& b, std::string& where);

}  // namespace powercut
