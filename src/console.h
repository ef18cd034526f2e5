// Where the dialogue's text goes: the console, as code page 866 bytes with CR LF.
#pragma once

#include <cstdio>
#include <string_view>

namespace taper {

class Console {
 public:
  /// Writes to `out`, which must stay open while the console is used.
  explicit Console(std::FILE* out) : out_(out) {}

  /// Writes one line and makes sure it is out before the program waits for input.
  void writeLine(std::u8string_view text);

 private:
  std::FILE* out_;
};

}  // namespace taper
