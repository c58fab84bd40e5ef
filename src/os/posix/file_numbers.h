// Whether a filesystem's file numbers tell two names of one file from two
// files, and the bytes that tell them where the numbers cannot.
#pragma once

namespace pairconv {

// Whether the open files `a` and `b`, numbered apart, may still be one
// file: they are on two devices (overlayfs links a lower file across), or
// on a filesystem that numbers each name apart (FUSE, NFS, SMB).
bool numbers_cannot_tell(int a, int b);

// Whether the open files `a` and `b`, read from where they stand, hold the
// same bytes to their ends.
bool same_bytes(int a, int b);

}  // namespace pairconv
