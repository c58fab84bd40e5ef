// Loaded into pairconv with LD_PRELOAD, it makes the disk look like one that
// refuses the atomic no-replace rename and directory locks (as NTFS through
// ntfs-3g refuses the first), so renames go by link and unlink and two runs
// can overlap.
#include <cerrno>

extern "C" int renameat2(int, const char*, int, const char*, unsigned int) {
  errno = EINVAL;
  return -1;
}

extern "C" int flock(int, int) {
  errno = ENOLCK;
  return -1;
}
