/*
 * Links the new name before unlinking the old one, so stopping between the two leaves both names.
 */
#include "link_rename.h"

#include <cerrno>

namespace pairconv {

SysError rename_by_link(const char* from, const char* to, const LinkCalls& calls) {
  if (const SysError error = calls.link(from, to); error != 0) {
    return error;
  }
  const SysError error = calls.unlink(from);
  if (error == 0 || error == ENOENT) {
    return 0;
  }
  FileIdentity source;
  FileIdentity target;
  // If either lookup fails, the new link stays and the unlink error is returned.
  if (calls.identify(from, source) == 0 && calls.identify(to, target) == 0 && source == target) {
    (void)calls.unlink(to);  // back to the one name it had
  }
  return error;
}

}  // namespace pairconv
