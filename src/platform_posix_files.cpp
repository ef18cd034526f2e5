// The files of the systems with POSIX calls (Linux and the rest, WebAssembly's WASI): what
// platform_posix.cpp and platform_wasi.cpp share.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform.h"

namespace taper::platform {
namespace {

// A file is its device and inode together, since inode numbers repeat across file systems; two
// hard links to one file therefore match.
bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool isRegularFile(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// A deleted file stays open with a link count of zero, so no path can name it.
bool namesFile(const char* path, int fd) {
  struct stat held, named;
  return fstat(fd, &held) == 0 && held.st_nlink > 0 && stat(path, &named) == 0 &&
         sameFile(held, named);
}

bool namesRegularFile(const char* path, int fd) {
  struct stat named, open;
  return stat(path, &named) == 0 && S_ISREG(named.st_mode) && fstat(fd, &open) == 0 &&
         sameFile(named, open);
}

// Two descriptors on one terminal give false: only regular files count.
bool isSameRegularFile(int fd, int stream) {
  struct stat a, b;
  return fstat(fd, &a) == 0 && fstat(stream, &b) == 0 && S_ISREG(a.st_mode) && sameFile(a, b);
}

// The descriptor's offset stays where it was.
SystemError truncateToEmpty(int fd) {
  if (ftruncate(fd, 0) == 0) return {};
  return {errno};
}

// Resumes after a short write: if 4 of 10 bytes go out, the next call starts at the fifth with 6
// left.
SystemError writeAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return {errno};
    }
    // A zero return sets no errno, and retrying could loop forever.
    if (written == 0) return {EIO};
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return {};
}

SystemError closeFile(int fd) {
  if (close(fd) == 0) return {};
  return {errno};
}

void closeAndRemoveIfEmpty(int fd, const char* path) {
  struct stat held;
  // Checked while the descriptor is open, so the inode cannot be reused by another file.
  if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_size == 0 && namesFile(path, fd)) {
    unlink(path);
  }
  close(fd);
}

// A console given text takes it as UTF-8.
bool writeText(std::FILE* stream, std::u8string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
         std::fflush(stream) == 0;
}

}  // namespace taper::platform
