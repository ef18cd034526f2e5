// The console's answers as they arrive on a C stream, standard input as a rule.
#pragma once

#include <cstdio>

#include "engine/answer_reader.h"

namespace taper {

/// The bytes of `in`, which must stay open while they are read. An input a parent left
/// non-blocking has not ended when it is merely empty: the read waits for more.
class InputStream final : public ByteSource {
 public:
  explicit InputStream(std::FILE* in) : in_(in) {}
  int next() override;

 private:
  std::FILE* in_;
};

}  // namespace taper
