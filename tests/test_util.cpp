#include "test_util.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#endif

namespace taper::testing {
namespace {

// A temporary file: the C library's own, or where it has none (WebAssembly, whose host
// hands over the current directory alone) one there, its name removed at once. On Windows
// one of this process's own in the current directory, gone when closed: the runtime's names
// its file in a folder of its choosing, where test programs run side by side under Wine
// were now and then refused one.
std::FILE* temporaryFile() {
#if defined(__wasi__)
  const std::string name = "taper-test-" + std::to_string(std::random_device{}()) + ".tmp";
  std::FILE* f = std::fopen(name.c_str(), "w+b");
  std::remove(name.c_str());
  return f;
#elif defined(_WIN32)
  static unsigned made = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name =
        "taper-test-" + std::to_string(_getpid()) + "-" + std::to_string(made++) + ".tmp";
    const int fd = _open(name.c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_TEMPORARY,
                         _S_IREAD | _S_IWRITE);
    if (fd >= 0) return _fdopen(fd, "w+b");
    if (errno != EEXIST) break;
  }
  return nullptr;
#else
  return std::tmpfile();
#endif
}

}  // namespace

FilePtr fileWith(std::string_view bytes) {
  FilePtr f(temporaryFile());
  if (!f) {
    std::fputs("no temporary file\n", stderr);
    std::abort();  // every test that asks for one needs it
  }
  std::fwrite(bytes.data(), 1, bytes.size(), f.get());
  std::rewind(f.get());
  return f;
}

std::string readAll(std::FILE* f) {
  std::rewind(f);
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  return out;
}

std::string joined(const MemorySink& sink) {
  std::string all;
  all.reserve(sink.size());
  for (const std::string& block : sink.blocks()) all += block;
  return all;
}

std::string reportBytes(const std::function<void(Report&)>& write) {
  MemorySink sink;
  Report report(sink);
  write(report);
  report.flush();
  return joined(sink);
}

std::string lines(CodePage cp, std::initializer_list<std::u8string_view> texts) {
  std::string out;
  for (const auto text : texts) {
    if (!appendEncoded(out, text, cp)) ADD_FAILURE() << "a text the code page lacks";
    out += "\r\n";
  }
  return out;
}

}  // namespace taper::testing
