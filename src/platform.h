// What differs between the systems the program runs on. platform_posix.cpp and
// platform_windows.cpp implement it; the build compiles one.
#pragma once

#include <cstddef>
#include <string>

namespace taper::platform {

/// A failure as the system reported it.
struct SystemError {
  int number = 0;            ///< errno; 0 when nothing failed
  unsigned long native = 0;  ///< the system's own code where it keeps one (Windows), else 0
  explicit operator bool() const { return number != 0 || native != 0; }
};

/// The system's text for `error`, in the user's language where the system has one, as
/// UTF-8.
std::string describe(const SystemError& error);

/// How opening the plan's file went.
enum class OpenStatus {
  kOpened,
  kInUse,       ///< another program (perhaps another run) holds the file
  kNotRegular,  ///< a FIFO or a socket: neither a file nor a device
  kFailed,      ///< cannot be opened for writing; the reason comes with it
};

struct OpenedFile {
  OpenStatus status = OpenStatus::kFailed;
  int fd = -1;  ///< with kOpened
  SystemError error;
};

/// Opens `path` for writing without truncating it (created empty if missing) and holds it
/// against other writers until it is closed. Never waits, not even for a FIFO's reader.
OpenedFile openHeld(const char* path);
/// True where `fd` is a regular file, as opposed to a device.
bool isRegularFile(int fd);
/// True while `path` names the file open as `fd` and that file is still linked.
bool namesFile(const char* path, int fd);
/// True where `fd` and `stream` (0 ... 2) are one and the same regular file.
bool isSameRegularFile(int fd, int stream);
SystemError truncateToEmpty(int fd);
/// Writes all `size` bytes, or fails.
SystemError writeAll(int fd, const char* bytes, std::size_t size);
SystemError closeFile(int fd);

/// The full path of `name` in the current directory, as UTF-8; `name` alone where the
/// current directory cannot be told.
std::string fullPath(const char* name);

/// How many processes share this process's console window; 0 without one (and on systems
/// whose terminals are not windows of their own).
unsigned consoleProcessCount();
/// True where standard input is the console window itself.
bool inputIsConsole();

}  // namespace taper::platform
