#include "identity_set.h"

namespace pairconv {

namespace {

// The slot to look at first for `file` in a table of `size` slots (a power
// of two): Fibonacci hashing spreads the neighbouring numbers inodes are.
std::size_t first_slot(std::uint64_t file, std::size_t size) {
  return static_cast<std::size_t>((file * 0x9E3779B97F4A7C15ULL) >> 32) & (size - 1);
}

}  // namespace

bool IdentitySet::insert(const FileIdentity& identity) {
  for (Table& table : tables_) {
    if (table.device == identity.device) {
      return insert_into(table, identity.file);
    }
  }
  tables_.push_back({.device = identity.device, .slots = std::vector<std::uint64_t>(16)});
  return insert_into(tables_.back(), identity.file);
}

bool IdentitySet::insert_into(Table& table, std::uint64_t file) {
  if (file == 0) {
    const bool added = !table.holds_zero;
    table.holds_zero = true;
    return added;
  }
  // Never more than three quarters full, so a free slot ends every search.
  if (4 * (table.used + 1) > 3 * table.slots.size()) {
    grow(table);
  }
  const std::size_t mask = table.slots.size() - 1;
  for (std::size_t slot = first_slot(file, table.slots.size());; slot = (slot + 1) & mask) {
    if (table.slots[slot] == file) {
      return false;
    }
    if (table.slots[slot] == 0) {
      table.slots[slot] = file;
      ++table.used;
      return true;
    }
  }
}

void IdentitySet::grow(Table& table) {
  std::vector<std::uint64_t> old = std::move(table.slots);
  table.slots.assign(2 * old.size(), 0);
  table.used = 0;
  for (const std::uint64_t file : old) {
    if (file != 0) {
      (void)insert_into(table, file);
    }
  }
}

}  // namespace pairconv
