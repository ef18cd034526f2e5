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
//   memory         every allocation fails once the plan is in place
#include <dlfcn.h>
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

extern "C" int fsync(int fd) {
  using Fsync = int (*)(int);
  static const auto realFsync = real<Fsync>("fsync");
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
