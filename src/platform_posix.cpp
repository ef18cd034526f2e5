#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform.h"

namespace taper::platform {
namespace {

bool isUtf8Name(std::string_view codeset) {
  std::string name;
  for (char c : codeset) {
    if (c != '-' && c != '_') name.push_back(static_cast<char>(c | 0x20));
  }
  return name == "utf8";
}

// Text in the locale's character set (the C library's messages, a path) as UTF-8; where
// it cannot be converted, its non-ASCII bytes become '?'.
std::string localeToUtf8(std::string_view text) {
  const char* codeset = nl_langinfo(CODESET);
  if (codeset != nullptr && isUtf8Name(codeset)) return std::string(text);
  const iconv_t cd =
      codeset != nullptr ? iconv_open("UTF-8", codeset) : reinterpret_cast<iconv_t>(-1);
  if (cd != reinterpret_cast<iconv_t>(-1)) {
    std::string out;
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    bool ok = true;
    while (ok && inLeft > 0) {
      char buf[256];
      char* next = buf;
      std::size_t outLeft = sizeof buf;
      ok = iconv(cd, &in, &inLeft, &next, &outLeft) != static_cast<std::size_t>(-1) ||
           errno == E2BIG;
      out.append(buf, static_cast<std::size_t>(next - buf));
    }
    iconv_close(cd);
    if (ok) return out;
  }
  // ASCII, as the C locale gives it; anything else would be guessed.
  std::string out;
  for (char c : text) out.push_back(static_cast<unsigned char>(c) < 0x80 ? c : '?');
  return out;
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::string describe(const SystemError& error) { return localeToUtf8(std::strerror(error.number)); }

OpenedFile openHeld(const char* path) {
  // Non-blocking, so that a FIFO is refused rather than waited on until a reader comes.
  const int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) {
    const int number = errno;
    struct stat info;
    // A FIFO without a reader, or a socket, which open() cannot take.
    if (number == ENXIO && stat(path, &info) == 0 &&
        (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))) {
      return {OpenStatus::kNotRegular, -1, {}};
    }
    return {OpenStatus::kFailed, -1, {number}};
  }
  struct stat info;
  if (fstat(fd, &info) != 0 ||
      !(S_ISREG(info.st_mode) || S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))) {
    close(fd);
    return {OpenStatus::kNotRegular, -1, {}};
  }
  if (const int flags = fcntl(fd, F_GETFL);
      flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int number = errno;
    close(fd);
    return {OpenStatus::kFailed, -1, {number}};
  }
  // An advisory lock on the open file: it goes with the process, however that ends. Where
  // the file system keeps no locks, the run goes on without one.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    close(fd);
    return {OpenStatus::kInUse, -1, {}};
  }
  return {OpenStatus::kOpened, fd, {}};
}

bool isRegularFile(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

bool namesFile(const char* path, int fd) {
  struct stat held, named;
  return fstat(fd, &held) == 0 && held.st_nlink > 0 && stat(path, &named) == 0 &&
         sameFile(held, named);
}

bool isSameRegularFile(int fd, int stream) {
  struct stat a, b;
  return fstat(fd, &a) == 0 && fstat(stream, &b) == 0 && S_ISREG(a.st_mode) && sameFile(a, b);
}

SystemError truncateToEmpty(int fd) {
  if (ftruncate(fd, 0) == 0) return {};
  return {errno};
}

SystemError writeAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return {errno};
    }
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

std::string fullPath(const char* name) {
  std::string directory(256, '\0');
  while (getcwd(directory.data(), directory.size()) == nullptr) {
    if (errno != ERANGE) return name;
    directory.resize(directory.size() * 2);
  }
  directory.resize(std::strlen(directory.c_str()));
  if (directory.empty() || directory.back() != '/') directory += '/';
  return localeToUtf8(directory + name);
}

unsigned consoleProcessCount() { return 0; }

bool inputIsConsole() { return false; }

}  // namespace taper::platform
