#pragma once

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "engine/report.h"
#include "text/codepage.h"

namespace taper::testing {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

/// A temporary file holding `bytes`, positioned at its start.
FilePtr fileWith(std::string_view bytes);
/// Everything in `f` from its start.
std::string readAll(std::FILE* f);
/// A sink that refuses every byte, as a full disk does, and counts how often it was asked.
struct RefusingSink final : ByteSink {
  int calls = 0;
  bool take(const char*, std::size_t) override {
    ++calls;
    return false;
  }
};
/// All the bytes `sink` holds, in one string.
std::string joined(const MemorySink& sink);
/// The bytes `write` puts in a report.
std::string reportBytes(const std::function<void(Report&)>& write);
/// UTF-8 text as plain chars, which GoogleTest prints readably.
inline std::string plain(std::u8string_view utf8) { return {utf8.begin(), utf8.end()}; }
/// Each text in `cp`, each followed by CR LF.
std::string lines(CodePage cp, std::initializer_list<std::u8string_view> texts);

}  // namespace taper::testing
