// The platform of the WebAssembly build (WASI, as node runs it): files in the directory the
// host hands over, no terminals, locks, signals or character sets of its own.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform.h"

namespace taper::platform {

const std::string_view kHelpAlias;
const std::u8string_view kPlanFileHelp =
    u8"План записывается в файл table.txt в текущем каталоге, в CP1251 с CR LF.";

std::u8string_view fullerHelp() {
  return u8"Подробнее: в каталоге исходного кода taper выполните man -l doc/taper.1";
}

// The host opens the standard streams; a host's locale is not the program's to follow.
bool prepareProcess() { return true; }

Sink sinkOf(std::FILE*) { return Sink::kPipeOrFile; }

std::string localeCharset() { return {}; }

// No character sets but the program's own tables.
CharsetEncoder::CharsetEncoder(const std::string&) {}
CharsetEncoder::~CharsetEncoder() = default;
bool CharsetEncoder::encode(std::u8string_view, std::string&) { return false; }

bool waitForInput(std::FILE*) { return false; }

std::string describe(const SystemError& error) { return std::strerror(error.number); }

// WASI has no locks: the host keeps one run per directory if it runs several.
bool holdCurrentDirectory() { return true; }

OpenedFile openHeld(const char* path) {
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
  const bool created = fd >= 0;
  if (!created && errno == EEXIST) fd = open(path, O_WRONLY | O_CREAT, 0666);
  if (fd < 0) return {OpenStatus::kFailed, -1, false, {errno}};
  struct stat info;
  if (fstat(fd, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISCHR(info.st_mode))) {
    close(fd);
    return {OpenStatus::kNotRegular, -1, false, {}};
  }
  return {OpenStatus::kOpened, fd, created, {}};
}

// No descriptor can be duplicated: a failing close leaves what it wrote.
int duplicate(int) { return -1; }

// No signals reach a WebAssembly program.
void emptyOnInterrupt(int) {}
void keepOnInterrupt() {}

// Paths are the host's: the name is all the program knows.
std::string fullPath(const char* name) { return name; }

// The host's output outlives the program.
void keepWindowUntilEnter(std::u8string_view) {}

}  // namespace taper::platform
