// Preloaded into the program to make what happens to the plan while it is written happen
// when a test needs it, on cue rather than by timing. TAPER_SHIM chooses:
//   pause-write-N  the program stops itself (SIGSTOP) right after its Nth write to the
//                  unfinished plan, so that a test can act (kill it, move files) and then
//                  let it go on
//   pause-flush    ... right before it flushes the whole plan to the disk
//   pause-rename   ... right before the plan replaces table.txt
//   pause-renamed  ... right after
//   fail-flush     flushing the plan to the disk fails (EIO)
//   fail-rename    putting the plan in place fails (EIO)
//   fail-folder-flush  flushing a folder to the disk fails (EIO)
//   fail-chown, fail-chmod, fail-xattr  giving the unfinished plan an owner, a mode or an
//                  extended attribute fails (EPERM)
//   memory         every allocation fails once the plan is in place
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

std::string_view chosen() {
  const char* mode = std::getenv("TAPER_SHIM");
  return mode != nullptr ? mode : "";
}

bool isUnfinished(std::string_view name) { return name.ends_with(".taper-unfinished"); }

// Whether `fd` is an unfinished plan, however it was reached.
bool isPlan(int fd) {
  char link[64], path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, path, sizeof path);
  return length > 0 && isUnfinished({path, static_cast<std::size_t>(length)});
}

void pauseAt(std::string_view point) {
  if (chosen() == std::string("pause-") + std::string(point)) raise(SIGSTOP);
}

int writes = 0;
bool planInPlace = false;

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, std::size_t size) {
  using Write = ssize_t (*)(int, const void*, std::size_t);
  static const auto realWrite = real<Write>("write");
  const ssize_t written = realWrite(fd, bytes, size);
  if (written > 0 && chosen().starts_with("pause-write-") && isPlan(fd)) {
    pauseAt("write-" + std::to_string(++writes));
  }
  return written;
}

// Whether `fd` is a folder.
bool isFolder(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}

// Fails the call with `number` where it is the one chosen and made on an unfinished plan.
bool failsOnPlan(const char* mode, int fd, int number) {
  if (chosen() != mode || !isPlan(fd)) return false;
  errno = number;
  return true;
}

extern "C" int fchown(int fd, uid_t owner, gid_t group) {
  using Fchown = int (*)(int, uid_t, gid_t);
  static const auto realFchown = real<Fchown>("fchown");
  return failsOnPlan("fail-chown", fd, EPERM) ? -1 : realFchown(fd, owner, group);
}

extern "C" int fchmod(int fd, mode_t mode) {
  using Fchmod = int (*)(int, mode_t);
  static const auto realFchmod = real<Fchmod>("fchmod");
  return failsOnPlan("fail-chmod", fd, EPERM) ? -1 : realFchmod(fd, mode);
}

extern "C" int fsetxattr(int fd, const char* name, const void* value, std::size_t size, int flags) {
  using Fsetxattr = int (*)(int, const char*, const void*, std::size_t, int);
  static const auto realFsetxattr = real<Fsetxattr>("fsetxattr");
  return failsOnPlan("fail-xattr", fd, EPERM) ? -1 : realFsetxattr(fd, name, value, size, flags);
}

extern "C" int fsync(int fd) {
  using Fsync = int (*)(int);
  static const auto realFsync = real<Fsync>("fsync");
  if (chosen() == "fail-folder-flush" && isFolder(fd)) {
    errno = EIO;
    return -1;
  }
  if (isPlan(fd)) {
    pauseAt("flush");
    if (chosen() == "fail-flush") {
      errno = EIO;
      return -1;
    }
  }
  return realFsync(fd);
}

extern "C" int rename(const char* from, const char* to) {
  using Rename = int (*)(const char*, const char*);
  static const auto realRename = real<Rename>("rename");
  if (!isUnfinished(from)) return realRename(from, to);
  pauseAt("rename");
  if (chosen() == "fail-rename") {
    errno = EIO;
    return -1;
  }
  const int result = realRename(from, to);
  pauseAt("renamed");
  planInPlace = result == 0 && chosen() == "memory";
  return result;
}

extern "C" void* malloc(std::size_t size) {
  using Malloc = void* (*)(std::size_t);
  static const auto realMalloc = real<Malloc>("malloc");
  return planInPlace ? nullptr : realMalloc(size);
}
