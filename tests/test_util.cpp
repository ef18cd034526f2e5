#include "test_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "slurp.h"

namespace taper::testing {

FilePtr fileWith(std::string_view bytes) {
  FilePtr f(std::tmpfile());
  if (!f) throw std::runtime_error("no temporary file");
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

std::string reportBytes(const std::function<void(Report&)>& write) {
  StringSink sink;
  Report report(sink);
  write(report);
  report.flush();
  return sink.bytes();
}

std::string lines(CodePage cp, std::initializer_list<std::u8string_view> texts) {
  std::string out;
  for (const auto text : texts) {
    if (!appendEncoded(out, text, cp)) throw std::invalid_argument("text the code page lacks");
    out += "\r\n";
  }
  return out;
}

}  // namespace taper::testing
