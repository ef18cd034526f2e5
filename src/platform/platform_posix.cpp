// The platform of Linux and the other POSIX systems: terminals and their character sets,
// the unfinished plan held by a lock, signals that remove it.
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_files.h"
#include "text/utf8.h"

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

// Text in the locale's character set (the C library's messages, a path) as UTF-8; where it
// is UTF-8 already (a path in the C locale) as it is; where it cannot be converted, its
// non-ASCII bytes become '?'.
std::string localeToUtf8(std::string_view text) {
  const std::string codeset = localeCharset();
  if (utf8::isCharset(codeset) || utf8::isValid(text)) return std::string(text);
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

// Whether `signal`, by default, ends the run from outside: a key, kill, a closed terminal,
// a timer, a CPU limit, a power failure, one of a script's own. (A crash ends it too; the
// next run then removes what it left.)
bool endsTheRun(int signal) {
  switch (signal) {
    case SIGINT:
    case SIGTERM:
    case SIGHUP:
    case SIGQUIT:
    case SIGUSR1:
    case SIGUSR2:
    case SIGALRM:
    case SIGVTALRM:
    case SIGPROF:
    case SIGXCPU:
#ifdef SIGPWR
    case SIGPWR:
#endif
#ifdef SIGIO
    case SIGIO:
#endif
#ifdef SIGSTKFLT
    case SIGSTKFLT:
#endif
      return true;
    default:
#ifdef SIGRTMIN
      return signal >= SIGRTMIN && signal <= SIGRTMAX;
#else
      return false;
#endif
  }
}
// What each did before this run had a file to remove.
struct sigaction before[NSIG];
// The files a signal removes: a descriptor, -1 where none, and the name it had.
struct Removed {
  volatile sig_atomic_t fd = -1;
  const char* volatile path = nullptr;
};
Removed removed[2];
bool handling = false;

void removeAndEnd(int signal) {
  // Only async-signal-safe calls, wherever the run was.
  for (const Removed& file : removed) {
    struct stat held, named;
    if (const int fd = file.fd; fd >= 0 && fstat(fd, &held) == 0 && lstat(file.path, &named) == 0 &&
                                held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      unlink(file.path);
    }
  }
  // The handler was reset to the default on entry; the signal, blocked until the handler
  // returns, then ends the process as it would have.
  raise(signal);
}

// The file beside the program where it is installed: <prefix>/bin/taper and
// <prefix>/share/man/man1/taper.1.gz.
bool manualInstalled() {
  char program[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
  if (length <= 0) return false;
  std::string path(program, static_cast<std::size_t>(length));
  for (int up = 0; up < 2; ++up) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return false;
    path.resize(slash);
  }
  path += "/share/man/man1/taper.1.gz";
  return access(path.c_str(), R_OK) == 0;
}

}  // namespace

const std::string_view kHelpAlias;
const bool kFolders = false;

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

OutputKind outputKindOf(std::FILE* stream) {
  return isatty(fileno(stream)) == 1 ? OutputKind::kTerminal : OutputKind::kPipeOrFile;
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

bool waitForInput(std::FILE* in) {
  if (!(errno == EAGAIN || errno == EWOULDBLOCK)) return false;
  std::clearerr(in);
  pollfd ready{fileno(in), POLLIN, 0};
  poll(&ready, 1, -1);
  return true;
}

std::string describe(const SystemError& error) { return localeToUtf8(std::strerror(error.number)); }

namespace {

// The record lock calls: where the system has them, those of the open file, as flock's
// locks are (on NFS flock is such a lock itself, which a process's own record lock would
// take for another's; and none is dropped when another descriptor of the file is closed).
#ifdef F_OFD_SETLK
constexpr int kSetLock = F_OFD_SETLK;
constexpr int kGetLock = F_OFD_GETLK;
#else
constexpr int kSetLock = F_SETLK;
constexpr int kGetLock = F_GETLK;
#endif

// A record lock on the whole file as well as the flock: a Windows run under Wine keeps its own
// lock (LockFileEx) as a record lock, and sees this one as another's.
void lockRecords(int fd) {
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (fcntl(fd, kSetLock, &whole) != 0 && errno == EINVAL && kSetLock != F_SETLK) {
    fcntl(fd, F_SETLK, &whole);  // a kernel without locks of the open file
  }
  // Where the file system keeps none, the flock alone.
}

// Whether another process holds a record lock on some of the file open as `fd`: a Windows run
// under Wine at work.
bool recordsLocked(int fd) {
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (fcntl(fd, kGetLock, &whole) != 0) {
    if (errno != EINVAL || kGetLock == F_GETLK) return false;
    whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (fcntl(fd, F_GETLK, &whole) != 0) return false;
  }
  return whole.l_type != F_UNLCK;
}

}  // namespace

HeldFile createHeld(const char* path) {
  constexpr int kFlags = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW;
  // A run that starts alongside may take the file for one left behind: tried again then.
  for (int attempt = 0; attempt < 8; ++attempt) {
    // The owner's alone until it is in place: the plan may replace a file others cannot read.
    if (const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | kFlags, 0600); fd >= 0) {
      // Where the file system keeps no locks, the run goes on without one.
      const bool taken = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
      if (!taken && namesFile(path, fd)) {
        lockRecords(fd);
        return {OpenStatus::kOpened, fd, {}};
      }
      close(fd);
      continue;
    }
    if (errno != EEXIST) return {OpenStatus::kFailed, -1, {errno}};
    // A run leaves a file there, or a link of its own making nowhere: anything else was put
    // there, and is neither opened nor removed.
    struct stat there {};
    if (lstat(path, &there) == 0 && !S_ISREG(there.st_mode) && !S_ISLNK(there.st_mode)) {
      return {OpenStatus::kStrangeLeftover, -1, {}};
    }
    // Held by a run at work, or left by one that was killed: its lock went with it.
    // Writable where it can be: a lock over a network is a write lock. Its mode may be a
    // write-only plan's.
    int other = open(path, O_WRONLY | O_NONBLOCK | kFlags);
    if (other < 0 && errno == EACCES) other = open(path, O_RDONLY | O_NONBLOCK | kFlags);
    if (other < 0 && errno != ELOOP) {
      if (errno == ENOENT) continue;
      return {OpenStatus::kFailed, -1, {errno}};
    }
    if (other >= 0 &&
        ((flock(other, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) || recordsLocked(other))) {
      close(other);
      return {OpenStatus::kFolderInUse, -1, {}};
    }
    // No live run's (a link of that name is none's): removed while the lock keeps any
    // other run from taking it meanwhile.
    const bool stays =
        (other < 0 || namesFile(path, other)) && unlink(path) != 0 && errno != ENOENT;
    const int number = errno;
    if (other >= 0) close(other);
    if (stays) return {OpenStatus::kFailed, -1, {number}};
  }
  return {OpenStatus::kFolderInUse, -1, {}};
}

HeldFile openDevice(const char* path) {
  const int fd = open(path, O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return {OpenStatus::kFailed, -1, {errno}};
  return {OpenStatus::kOpened, fd, {}};
}

#ifdef __linux__
namespace {

// Where the file system keeps no extended attributes: a file there has none.
bool noAttributes(int number) { return number == ENOTSUP || number == ENOSYS; }

// The names of the extended attributes `list` lists (listxattr's way), or why they cannot be
// listed.
template <typename List>
SystemError attributeNames(List listed, std::vector<std::string>& names) {
  std::string list;
  for (;;) {
    const ssize_t size = listed(nullptr, 0);
    if (size < 0) return noAttributes(errno) ? SystemError{} : SystemError{errno};
    list.resize(static_cast<std::size_t>(size));
    const ssize_t got = listed(list.data(), list.size());
    if (got >= 0) {
      list.resize(static_cast<std::size_t>(got));
      break;
    }
    if (errno != ERANGE) return {errno};  // ERANGE: one was added meanwhile
  }
  for (std::size_t at = 0; at < list.size();) {
    const std::size_t end = list.find('\0', at);
    names.push_back(list.substr(at, end - at));
    at = end == std::string::npos ? list.size() : end + 1;
  }
  return {};
}

// The value of `path`'s attribute `name`; ENODATA where it went meanwhile.
SystemError attributeValue(const char* path, const std::string& name, std::string& value) {
  for (;;) {
    const ssize_t size = getxattr(path, name.c_str(), nullptr, 0);
    if (size < 0) return {errno};
    value.resize(static_cast<std::size_t>(size));
    const ssize_t got = getxattr(path, name.c_str(), value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      return {};
    }
    if (errno != ERANGE) return {errno};
  }
}

// The access rules proper, which a replacement must carry or not be made: the ACLs and the
// user's own attributes. The system's other namespaces (an SELinux label, a capability,
// trusted.) belong to the file's place and the process's rights, and go where they may.
bool mustCarry(const std::string& name) {
  return name.starts_with("user.") || name.starts_with("system.posix_acl_");
}

std::string attributeWhat(const std::string& name) {
  if (name.starts_with("system.posix_acl_")) return "список доступа (ACL)";
  const std::u8string shown = utf8::printable(name);
  return "расширенный атрибут " + std::string(shown.begin(), shown.end());
}

// Gives `fd` the extended attributes of `target`; with `trial`, takes each back at once. An
// access rule the new file has of its own and `target` lacks goes: an entry of the folder's
// default ACL would let in someone the old file kept out.
NotCarried carryAttributes(int fd, const char* target, bool trial) {
  std::vector<std::string> names;
  if (const SystemError listed = attributeNames(
          [&](char* list, std::size_t size) { return listxattr(target, list, size); }, names)) {
    return {"расширенные атрибуты", listed};
  }
  std::vector<std::string> own;
  if (const SystemError listed = attributeNames(
          [&](char* list, std::size_t size) { return flistxattr(fd, list, size); }, own)) {
    return {"расширенные атрибуты", listed};
  }
  for (const std::string& name : own) {
    if (!mustCarry(name) || std::find(names.begin(), names.end(), name) != names.end()) continue;
    if (fremovexattr(fd, name.c_str()) != 0 && errno != ENODATA) {
      return {attributeWhat(name), {errno}};
    }
  }
  for (const std::string& name : names) {
    std::string value;
    if (const SystemError read = attributeValue(target, name, value)) {
      if (read.number == ENODATA) continue;  // removed meanwhile
      if (!mustCarry(name)) continue;
      return {attributeWhat(name), read};
    }
    if (fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) {
      if (!mustCarry(name)) continue;
      return {attributeWhat(name), {errno}};
    }
    if (trial) fremovexattr(fd, name.c_str());
  }
  return {};
}

}  // namespace
#endif

NotCarried keepAttributes(int fd, const char* target, bool trial) {
  struct stat old;
  if (stat(target, &old) != 0 || !S_ISREG(old.st_mode)) {
    if (trial) return {};
    // None: the mode of any new file.
    const mode_t mask = umask(0);
    umask(mask);
    if (fchmod(fd, 0666 & ~mask) != 0) return {{}, {errno}};
    return {};
  }
  // The file's own mode, which an access ACL given and taken back in the trial would leave
  // widened to the ACL's: the file stays its owner's alone until the plan is in place.
  struct stat own;
  if (fstat(fd, &own) != 0) return {"режим доступа", {errno}};
  // The owner first: a change of owner clears the set-ID bits the mode then sets again.
  if (fchown(fd, old.st_uid, old.st_gid) != 0) return {"владельца и группу", {errno}};
#ifdef __linux__
  // Before the mode: no moment with the old mode's bits but without the ACL that narrows
  // them; an access ACL sets the mode's group bits to its mask, the old mode's own.
  NotCarried attributes = carryAttributes(fd, target, trial);
#else
  NotCarried attributes;
#endif
  if (trial) {
    // The trial's owner and mode given back: until it is in place, the plan is this run's.
    if (fchown(fd, geteuid(), getegid()) != 0 && !attributes) {
      attributes = {"владельца и группу", {errno}};
    }
    if (fchmod(fd, own.st_mode & 07777) != 0 && !attributes) {
      attributes = {"режим доступа", {errno}};
    }
    return attributes;
  }
  if (attributes) return attributes;
  if (fchmod(fd, old.st_mode & 07777) != 0) return {"режим доступа", {errno}};
  return {};
}

void removeOnInterrupt(int fd, const char* path) {
  for (Removed& file : removed) {
    if (file.fd >= 0) continue;
    file.path = path;
    file.fd = fd;
    break;
  }
  if (handling) return;
  handling = true;
  struct sigaction action {};
  action.sa_handler = removeAndEnd;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal = 1; signal < NSIG; ++signal) {
    if (endsTheRun(signal)) sigaddset(&action.sa_mask, signal);
  }
  for (int signal = 1; signal < NSIG; ++signal) {
    if (!endsTheRun(signal) || sigaction(signal, nullptr, &before[signal]) != 0) continue;
    // nohup, or a shell that runs the program in the background, meant it to go on.
    if (before[signal].sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

void keepOnInterrupt(int fd) {
  bool any = false;
  for (Removed& file : removed) {
    if (file.fd == fd) file.fd = -1;
    any = any || file.fd >= 0;
  }
  if (any || !handling) return;
  for (int signal = 1; signal < NSIG; ++signal) {
    if (endsTheRun(signal)) sigaction(signal, &before[signal], nullptr);
  }
  handling = false;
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

FullerText fullerText() {
  return manualInstalled() ? FullerText::kManualInstalled : FullerText::kManualInSources;
}

// A terminal outlives the program: its last lines stay to be read.
void keepWindowUntilEnter(std::u8string_view) {}

}  // namespace taper::platform
