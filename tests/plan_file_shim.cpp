// Preloaded into the program to make what happens to table.txt while the plan is written
// happen when a test needs it. TAPER_SHIM chooses:
//   pause   the program stops itself (SIGSTOP) right after its first write to table.txt,
//           so that a test can act while a plan is being written, then let it go on
//   close   closing table.txt fails, after the file is closed, as some network file
//           systems report a failed write only then
//   memory  every allocation fails once table.txt has been closed
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool is(const char* mode) {
  const char* chosen = std::getenv("TAPER_SHIM");
  return chosen != nullptr && std::strcmp(chosen, mode) == 0;
}

// Whether `fd` is table.txt in some directory, however it was reached.
bool isPlanFile(int fd) {
  char link[64], path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, path, sizeof path);
  if (length <= 0) return false;
  std::string_view name(path, static_cast<std::size_t>(length));
  if (name.ends_with(" (deleted)")) name.remove_suffix(10);
  return name.ends_with("/table.txt");
}

bool paused = false;
bool planClosed = false;

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, std::size_t size) {
  using Write = ssize_t (*)(int, const void*, std::size_t);
  static const auto realWrite = real<Write>("write");
  const ssize_t written = realWrite(fd, bytes, size);
  if (written > 0 && !paused && is("pause") && isPlanFile(fd)) {
    paused = true;
    raise(SIGSTOP);
  }
  return written;
}

extern "C" int close(int fd) {
  using Close = int (*)(int);
  static const auto realClose = real<Close>("close");
  const bool plan = isPlanFile(fd);
  const int result = realClose(fd);
  if (plan && result == 0 && is("close")) {
    errno = EIO;
    return -1;
  }
  if (plan && is("memory")) planClosed = true;
  return result;
}

extern "C" void* malloc(std::size_t size) {
  using Malloc = void* (*)(std::size_t);
  static const auto realMalloc = real<Malloc>("malloc");
  return planClosed ? nullptr : realMalloc(size);
}
