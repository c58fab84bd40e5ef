// The directories a run has met, by identity, in little memory: an archive
// may name tens of thousands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "disk.h"

namespace pairconv {

// A set of file identities: per device, an open-addressing table of file
// numbers, 8 bytes an entry and at most as much again free, where a node
// set takes 40 or more.
class IdentitySet {
 public:
  // Adds `identity`; false when it was there already.
  bool insert(const FileIdentity& identity);

 private:
  struct Table {
    std::uint64_t device = 0;
    std::vector<std::uint64_t> slots;  // 0 marks a free slot
    std::size_t used = 0;
    bool holds_zero = false;  // file number 0, which cannot mark itself
  };
  static bool insert_into(Table& table, std::uint64_t file);
  static void grow(Table& table);

  std::vector<Table> tables_;
};

}  // namespace pairconv
