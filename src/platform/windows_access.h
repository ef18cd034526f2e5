// Who may open a plan's file on Windows: the unfinished plan is its writer's alone, and the
// plan in place has the access list of the file it replaced, or a new file's.
#pragma once

#include <windows.h>

#include <cerrno>
#include <vector>

#include "platform/platform.h"

namespace taper::platform::windows {

/// A failure the system reported by its own code.
inline SystemError failureOf(DWORD code) {
  return {code == ERROR_ACCESS_DENIED ? EACCES : EIO, code};
}

/// Security attributes whose access list lets the user this process runs as, and nobody
/// else, read, write and remove a file made with them, and change its list; nobody runs it.
/// Not inherited from the folder. (Under Wine the file's Unix mode is what keeps others out,
/// and Wine gives the owner's group read too, as far as the umask lets it.) Stays where it
/// was made: it points into itself.
class OwnerOnly {
 public:
  OwnerOnly() = default;
  OwnerOnly(const OwnerOnly&) = delete;
  OwnerOnly& operator=(const OwnerOnly&) = delete;

  /// Makes them for this process's user.
  SystemError make();
  SECURITY_ATTRIBUTES* attributes() { return &attributes_; }

 private:
  std::vector<BYTE> user_;  // the token's TOKEN_USER
  std::vector<BYTE> list_;  // the ACL
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
};

/// Whether access lists set on the files of `file`'s volume are kept as set: not on a volume
/// that says it keeps none (FAT), nor under Wine, which keeps a file's access as its Unix
/// mode and writes a list set on a file there with the owner's group given the owner's
/// rights and reading taken for running (a list from a 0600 file comes back 0770).
bool keepsAccessLists(HANDLE file);

/// Gives `file` (open with WRITE_DAC) the access list of the file `target` (of a symbolic
/// link itself, as the rename replaces the link), its inherited entries taken from the
/// folder anew, as a file renamed within it keeps them, and protected from the folder's
/// where that one was; with no file `target`, the list a new file made there gets.
SystemError giveAccessListOf(HANDLE file, const char* target);

/// Gives `file` back the list of OwnerOnly, after a trial of giveAccessListOf.
SystemError takeAccessListBack(HANDLE file);

}  // namespace taper::platform::windows
