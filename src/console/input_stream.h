// The console's answers as they arrive on a C stream, standard input as a rule.
#pragma once

#include <cstdio>

#include "engine/answer_reader.h"

namespace taper {

/// The bytes of `in`, which must stay open while they are read. An input a parent left
/// non-blocking has not ended when it is merely empty: the read waits for more. A UTF-8
/// byte-order mark at the very start (a file saved by Notepad) is no answer and is skipped.
class InputStream final : public ByteSource {
 public:
  explicit InputStream(std::FILE* in) : in_(in) {}
  int next() override;

 private:
  int read();
  void skipByteOrderMark();

  std::FILE* in_;
  bool started_ = false;
  int ahead_[3] = {};  // the first bytes, read to look for the mark and not one
  int aheadCount_ = 0;
  int aheadAt_ = 0;
};

}  // namespace taper
