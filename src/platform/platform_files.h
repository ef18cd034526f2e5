// The files of a plan as each system keeps them: the file a plan replaces, the unfinished
// plan written beside it and held against other runs, and the one step that puts it in
// place. platform_posix.cpp, platform_wasi.cpp and platform_windows.cpp implement it, the
// first two with platform_posix_files.cpp.
#pragma once

#include <cstddef>
#include <string>

#include "platform/platform.h"

namespace taper::platform {

/// How finding or holding a plan's file went.
enum class OpenStatus {
  kOpened,
  kInUse,        ///< another program (perhaps another run) holds the file
  kFolderInUse,  ///< another run of this program works in the folder
  kNotRegular,   ///< a FIFO or a socket: neither a file nor a device
  /// Where the run keeps its unfinished plan, a thing of another kind than a file, which no run
  /// left there (a FIFO, a socket, a device, a folder)
  kStrangeLeftover,
  kNotCarried,       ///< the old file's owner or access rules cannot be given to a new one
  kProtected,        ///< marked append-only or immutable: the system lets nothing replace it
  kProtectedFolder,  ///< its folder is: nothing may be renamed or removed there
  /// A run as root, and on the way a link of another user's in a folder not root's: what it
  /// leads to is another's choice, which root would replace
  kForeignLink,
  kFailed,  ///< cannot be written; the reason comes with it
};

/// The file a plan under some name replaces.
struct PlanTarget {
  OpenStatus status = OpenStatus::kFailed;  ///< never kFolderInUse
  std::string path;     ///< with kOpened: the name after any symbolic links; may not exist yet
  bool device = false;  ///< with kOpened: a device, written into as it is, not replaced
  SystemError error;    ///< with kFailed
  std::string link;     ///< with kForeignLink: the link's path
  std::string owner;    ///< and its owner's name (or number, for a user the system cannot name)
};
/// Where a plan for `name` goes, and whether it can: a regular file (or none yet) whose
/// folder takes a new file and that no other program holds, or a device. A link in a
/// sticky, world-writable folder is followed only where its owner is this user or the
/// folder's, as the kernel follows it; a run as root follows only root's links, or links in
/// root's folders.
PlanTarget findTarget(const char* name);

/// The name of the unfinished plan that replaces `path`, in the same folder: hidden where
/// the system hides names with a leading dot, and never taken for the plan itself.
std::string unfinishedName(const std::string& path);

struct HeldFile {
  OpenStatus status = OpenStatus::kFailed;  ///< kOpened, kFolderInUse or kFailed
  int fd = -1;                              ///< with kOpened
  SystemError error;                        ///< with kFailed
};
/// Creates `path` empty for writing and holds it against other runs until it is closed;
/// a file of that name that no live run holds (one killed left it) is removed first.
HeldFile createHeld(const char* path);
/// Holds the folder of `path` itself too, where it can be read and locked, so that removing
/// the held file does not let a second run in: kOpened with a descriptor to close when done
/// (-1 where there is none), or kFolderInUse.
HeldFile holdFolder(const char* path);
/// Opens the device `path` for writing.
HeldFile openDevice(const char* path);

/// True while `path` names the file open as `fd` and that file is still linked.
bool namesFile(const char* path, int fd);
/// True where `path` names a regular file and `fd` is that file.
bool namesRegularFile(const char* path, int fd);

/// Writes all `size` bytes, or fails.
SystemError writeAll(int fd, const char* bytes, std::size_t size);
/// What of an old file's owner and access rules could not be given to its replacement.
struct NotCarried {
  /// Which, as words for the message ("владельца и группу", "список доступа (ACL)"); empty
  /// where it was the mode of a new file, with no old one.
  std::string what;
  SystemError error;  ///< why; nothing where all was given
  explicit operator bool() const { return static_cast<bool>(error); }
};
/// Gives the file open as `fd` the owner, group, mode, access control lists and `user.`
/// attributes of `target` where that exists, and its other extended attributes where the
/// process may set them; else the mode of any new file. With `trial` (before the plan is
/// written) the owner, group and attributes are given and taken back, the file left its
/// owner's alone: what could not be given is known before any answer is asked for.
NotCarried keepAttributes(int fd, const char* target, bool trial = false);
/// Flushes what was written to `fd` to the disk.
SystemError flushToDisk(int fd);
/// Puts the file open as `fd`, named `from`, in the place of `target` in one step (there
/// is no moment without one or the other). `fd` stays open.
SystemError replace(int fd, const char* from, const char* target);
/// Flushes the folder of `target` to the disk once the plan open as `fd` is put there: its
/// name made as durable as its bytes. Through `heldFolder` (a descriptor the run holds, or -1)
/// where that is the same folder: no descriptor more is needed. A folder that cannot be read
/// has nothing that could be flushed.
SystemError flushFolder(int fd, int heldFolder, const char* target);
void closeFile(int fd);
/// Closes `fd`, and removes its file where `path` still names it: why it could not, where it
/// stays.
SystemError closeAndRemove(int fd, const char* path);

/// From now until `keepOnInterrupt(fd)`, a signal that would end the process (an interrupt,
/// a termination request, a closed terminal, a timer, a CPU limit) removes the file open as
/// `fd` where `path` still names it, and then ends the process as it would have without. A
/// signal the process was started to ignore stays ignored. Two files at most; `path` must
/// outlive the call to `keepOnInterrupt`.
void removeOnInterrupt(int fd, const char* path);
void keepOnInterrupt(int fd);

}  // namespace taper::platform
