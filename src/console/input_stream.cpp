#include "console/input_stream.h"

#include "platform/platform.h"

namespace taper {

int InputStream::next() {
  for (;;) {
    const int c = std::getc(in_);
    if (c == EOF && std::ferror(in_) && platform::waitForInput(in_)) continue;
    return c;
  }
}

}  // namespace taper
