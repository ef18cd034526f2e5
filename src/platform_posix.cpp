#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <string_view>

#include "codepage.h"
#include "platform.h"

namespace taper::platform {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// Converts `text` with `cd`, appending to `out`; false if a character has no counterpart.
bool convert(iconv_t cd, std::string_view text, std::string& out) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char buf[256];
  while (inLeft > 0) {
    char* next = buf;
    std::size_t outLeft = sizeof buf;
    const std::size_t done = iconv(cd, &in, &inLeft, &next, &outLeft);
    out.append(buf, static_cast<std::size_t>(next - buf));
    if (done == static_cast<std::size_t>(-1) && errno != E2BIG) return false;
  }
  char* next = buf;
  std::size_t outLeft = sizeof buf;
  iconv(cd, nullptr, nullptr, &next, &outLeft);  // a stateful set's closing shift
  out.append(buf, static_cast<std::size_t>(next - buf));
  return true;
}

// Text in the locale's character set (the C library's messages, a path) as UTF-8; where
// it cannot be converted, its non-ASCII bytes become '?'.
std::string localeToUtf8(std::string_view text) {
  const std::string codeset = localeCharset();
  if (isUtf8Charset(codeset)) return std::string(text);
  if (const iconv_t cd = iconv_open("UTF-8", codeset.c_str()); cd != kNoConverter) {
    std::string out;
    const bool ok = convert(cd, text, out);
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

const std::string_view kHelpAlias;
const std::u8string_view kFullerHelp = u8"Подробно: man taper.";

bool prepareProcess() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor: the closed one itself.
    const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null != fd) {
      if (null >= 0) close(null);
      return false;
    }
  }
  std::setlocale(LC_CTYPE, "");
  std::setlocale(LC_MESSAGES, "");
  std::signal(SIGPIPE, SIG_IGN);
  // A file-size limit then fails the write (EFBIG), which is reported, instead of killing
  // the run midway through the plan.
  std::signal(SIGXFSZ, SIG_IGN);
  return true;
}

Sink sinkOf(std::FILE* stream) {
  return isatty(fileno(stream)) == 1 ? Sink::kTerminal : Sink::kPipeOrFile;
}

std::string localeCharset() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr ? codeset : "";
}

CharsetEncoder::CharsetEncoder(const std::string& charset) {
  if (const iconv_t cd = iconv_open(charset.c_str(), "UTF-8"); cd != kNoConverter) state_ = cd;
}

CharsetEncoder::~CharsetEncoder() {
  if (state_ != nullptr) iconv_close(static_cast<iconv_t>(state_));
}

bool CharsetEncoder::encode(std::u8string_view text, std::string& out) {
  return convert(static_cast<iconv_t>(state_),
                 {reinterpret_cast<const char*>(text.data()), text.size()}, out);
}

bool writeToConsole(std::FILE*, std::u8string_view) { return false; }

bool waitForInput(std::FILE* in) {
  if (!(errno == EAGAIN || errno == EWOULDBLOCK)) return false;
  std::clearerr(in);
  pollfd ready{fileno(in), POLLIN, 0};
  poll(&ready, 1, -1);
  return true;
}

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
