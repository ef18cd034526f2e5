#include "console/input_stream.h"

#include "platform/platform.h"

namespace taper {

int InputStream::next() {
  if (!started_) {
    started_ = true;
    skipByteOrderMark();
  }
  if (aheadAt_ < aheadCount_) return ahead_[aheadAt_++];
  return read();
}

int InputStream::read() {
  for (;;) {
    const int c = std::getc(in_);
    if (c == EOF && std::ferror(in_) && platform::waitForInput(in_)) continue;
    return c;
  }
}

// Reads no further than the first byte unless it may begin the mark: a person typing an
// answer is not kept waiting for a second key.
void InputStream::skipByteOrderMark() {
  constexpr int kMark[] = {0xEF, 0xBB, 0xBF};
  for (const int byte : kMark) {
    const int c = read();
    ahead_[aheadCount_++] = c;
    if (c != byte) return;
  }
  aheadCount_ = 0;
}

}  // namespace taper
