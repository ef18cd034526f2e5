// Preloaded into the program: every allocation of 60,000 bytes or more fails, as under a
// memory limit, while the small ones the C library needs to start still succeed.
#include <dlfcn.h>

#include <cstddef>

extern "C" void* malloc(std::size_t size) {
  using Malloc = void* (*)(std::size_t);
  static const auto real = reinterpret_cast<Malloc>(dlsym(RTLD_NEXT, "malloc"));
  return size >= 60000 ? nullptr : real(size);
}
