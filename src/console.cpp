#include "console.h"

#include <cassert>
#include <string>

#include "codepage.h"

namespace taper {

void Console::writeLine(std::u8string_view text) {
  std::string bytes;
  const bool encodable = appendEncoded(bytes, text, CodePage::kCp866);
  assert(encodable);  // the dialogue's texts are Russian and ASCII only
  (void)encodable;
  bytes += "\r\n";
  std::fwrite(bytes.data(), 1, bytes.size(), out_);
  std::fflush(out_);
}

}  // namespace taper
