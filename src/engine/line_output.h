// Where the program's text goes a line at a time, whatever turns it into bytes.
#pragma once

#include <string_view>

namespace taper {

class LineOutput {
 public:
  /// Writes one line, `text` without its line end.
  virtual void writeLine(std::u8string_view text) = 0;

 protected:
  ~LineOutput() = default;
};

}  // namespace taper
