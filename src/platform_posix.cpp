// The platform of Linux and the other POSIX systems: terminals and their character sets,
// locks on the directory and the file, signals that empty a plan being written.
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstring>
#include <string_view>

#include "platform.h"
#include "utf8.h"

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

// The signals that end a run from outside (a key, kill, a closed terminal, a timer, a CPU
// limit), and what they did before the plan was written.
constexpr int kInterrupts[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1,
                               SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};
struct sigaction beforeTheWrite[std::size(kInterrupts)];
// The file a signal empties; -1 while none is being written.
volatile sig_atomic_t fileBeingWritten = -1;

void emptyAndEnd(int signal) {
  // Only async-signal-safe calls: the plan is cut off wherever the write was.
  if (const int fd = fileBeingWritten; fd >= 0 && ftruncate(fd, 0) != 0) {
    // Nothing more can be done here: the process ends all the same.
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
const std::u8string_view kPlanFileHelp =
    u8"План записывается в файл table.txt в текущем каталоге, в CP1251 с CR LF.";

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

bool waitForInput(std::FILE* in) {
  if (!(errno == EAGAIN || errno == EWOULDBLOCK)) return false;
  std::clearerr(in);
  pollfd ready{fileno(in), POLLIN, 0};
  poll(&ready, 1, -1);
  return true;
}

std::string describe(const SystemError& error) { return localeToUtf8(std::strerror(error.number)); }

bool holdCurrentDirectory() {
  // Open for the rest of the run: the lock goes with the process, however it ends.
  const int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;  // a directory that cannot be read cannot be locked either
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    close(fd);
    return !held;  // where the file system keeps no locks, the run goes on without one
  }
  return true;
}

OpenedFile openHeld(const char* path) {
  // Non-blocking, so that a FIFO is refused rather than waited on until a reader comes.
  constexpr int kFlags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  // Created here, or there already: a run that ends without a plan removes only the former.
  int fd = open(path, kFlags | O_CREAT | O_EXCL, 0666);
  const bool created = fd >= 0;
  if (!created && errno == EEXIST) fd = open(path, kFlags | O_CREAT, 0666);
  if (fd < 0) {
    const int number = errno;
    struct stat info;
    // A FIFO without a reader, or a socket, which open() cannot take.
    if (number == ENXIO && stat(path, &info) == 0 &&
        (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))) {
      return {OpenStatus::kNotRegular, -1, false, {}};
    }
    return {OpenStatus::kFailed, -1, false, {number}};
  }
  struct stat info;
  if (fstat(fd, &info) != 0 ||
      !(S_ISREG(info.st_mode) || S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))) {
    close(fd);
    return {OpenStatus::kNotRegular, -1, false, {}};
  }
  if (const int flags = fcntl(fd, F_GETFL);
      flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int number = errno;
    close(fd);
    return {OpenStatus::kFailed, -1, false, {number}};
  }
  // An advisory lock on the open file: it goes with the process, however that ends. Where
  // the file system keeps no locks, the run goes on without one.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    close(fd);
    return {OpenStatus::kInUse, -1, false, {}};
  }
  return {OpenStatus::kOpened, fd, created, {}};
}

int duplicate(int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, 0); }

void emptyOnInterrupt(int fd) {
  if (!isRegularFile(fd)) return;  // a device has nothing to empty
  fileBeingWritten = fd;
  struct sigaction action {};
  action.sa_handler = emptyAndEnd;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal : kInterrupts) sigaddset(&action.sa_mask, signal);
  for (std::size_t i = 0; i < std::size(kInterrupts); ++i) {
    sigaction(kInterrupts[i], nullptr, &beforeTheWrite[i]);
    // nohup, or a shell that runs the program in the background, meant it to go on.
    if (beforeTheWrite[i].sa_handler == SIG_IGN) continue;
    sigaction(kInterrupts[i], &action, nullptr);
  }
}

void keepOnInterrupt() {
  if (fileBeingWritten < 0) return;
  for (std::size_t i = 0; i < std::size(kInterrupts); ++i) {
    sigaction(kInterrupts[i], &beforeTheWrite[i], nullptr);
  }
  fileBeingWritten = -1;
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

std::u8string_view fullerHelp() {
  // Built, not installed: the manual page in the sources, in Russian like the program.
  return manualInstalled()
             ? u8"Подробнее: man taper."
             : u8"Подробнее: в каталоге исходного кода taper выполните man -l doc/taper.1";
}

// A terminal outlives the program: its last lines stay to be read.
void keepWindowUntilEnter(std::u8string_view) {}

}  // namespace taper::platform
