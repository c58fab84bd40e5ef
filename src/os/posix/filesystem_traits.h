// What a filesystem does that the program must allow for: whether its file
// numbers tell two names of one file from two files (and the bytes that
// tell them where the numbers cannot), and whether it writes a new file's
// data before a rename over an older one commits.
#pragma once

namespace pairconv {

// Whether the open files `a` and `b`, numbered apart, may still be one
// file: all their metadata (mode, owner, size, time) alike, and on two
// devices (overlayfs links a lower file across) or on sshfs, which numbers
// each name apart. A copy made beside a file is never taken for it: its
// time is its own, and elsewhere the numbers tell.
bool numbers_cannot_tell(int a, int b);

// Whether the open files `a` and `b`, read from where they stand, hold the
// same bytes to their ends.
bool same_bytes(int a, int b);

// Whether a rename over an existing file may reach the disk before the data
// of the open file `fd` that replaces it, so that after a power cut the
// name holds neither the old file nor the new one but an empty file. XFS
// commits such a rename alone; ext4 (auto_da_alloc) and btrfs write the
// new data first.
bool may_commit_rename_before_data(int fd);

}  // namespace pairconv
