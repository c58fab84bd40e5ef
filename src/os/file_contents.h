// The steps of writing and reading a file that both systems take the same
// way, with the system calls passed in: the temporary file that replacing a
// file goes through, and reading the start of a file.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "disk.h"

namespace pairconv {

// Creates a temporary file beside `path`, named `path`.tmp.PID.N for the
// first N from 0 to 100 that is free: `create` makes the file of one name
// only when no file has it, and `taken` tells its error for a name that is
// in use. On success `name` is the file made.
SysError create_temporary_beside(std::string_view path, unsigned long process_id,
                                 const std::function<SysError(const std::string& name)>& create,
                                 bool (*taken)(SysError error), std::string& name);

// Fills `contents` with up to `max_bytes` bytes through `read_some`, which
// reads at most `size` bytes into `buffer`, sets `got`, and reads 0 at the
// end of the file.
SysError read_up_to(
    std::size_t max_bytes, std::string& contents,
    const std::function<SysError(char* buffer, std::size_t size, std::size_t& got)>& read_some);

}  // namespace pairconv
