// The platform of the WebAssembly build (WASI, as node runs it): files in the directory the
// host hands over, no terminals, locks, signals or character sets of its own.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/platform.h"
#include "platform/platform_files.h"

namespace taper::platform {

const std::string_view kHelpAlias;
const bool kFolders = false;

FullerText fullerText() { return FullerText::kManualInSources; }

// The host opens the standard streams; a host's locale is not the program's to follow.
bool prepareProcess() { return true; }

OutputKind outputKindOf(std::FILE*) { return OutputKind::kPipeOrFile; }

std::string localeCharset() { return {}; }

// No character sets but the program's own tables.
CharsetEncoder::CharsetEncoder(const std::string&) {}
CharsetEncoder::~CharsetEncoder() = default;
bool CharsetEncoder::encode(std::u8string_view, std::string&) { return false; }

bool waitForInput(std::FILE*) { return false; }

std::string describe(const SystemError& error) { return std::strerror(error.number); }

// WASI has no locks: the host keeps one run per directory if it runs several, and a file
// of this name is one a run left behind.
HeldFile createHeld(const char* path) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL, 0666); fd >= 0) {
      return {OpenStatus::kOpened, fd, {}};
    }
    if (errno != EEXIST || unlink(path) != 0) break;
  }
  return {OpenStatus::kFailed, -1, {errno}};
}

HeldFile openDevice(const char* path) {
  const int fd = open(path, O_WRONLY);
  if (fd < 0) return {OpenStatus::kFailed, -1, {errno}};
  return {OpenStatus::kOpened, fd, {}};
}

// One user, and modes the host keeps.
NotCarried keepAttributes(int, const char*, bool) { return {}; }

// No signals reach a WebAssembly program.
void removeOnInterrupt(int, const char*) {}
void keepOnInterrupt(int) {}

// Paths are the host's: the name is all the program knows.
std::string fullPath(const char* name) { return name; }

// The host's output outlives the program.
void keepWindowUntilEnter(std::u8string_view) {}

}  // namespace taper::platform
