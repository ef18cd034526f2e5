// Hard operands of the 64-bit-significand arithmetic and the results MPFR gives for them
// (precision 64, round to nearest, then to double). Written by the MPFR test
// (TAPER_WRITE_EXTENDED_CASES), which also checks them; read on every processor.
#pragma once

#include <cstdint>

#include "arithmetic/extended_float.h"

namespace taper {

struct ExtendedCase {
  char op;  ///< '+', '-', '*', '/', or 'd': `a` itself rounded to double
  Extended a, b, result;
  std::uint64_t doubleBits;  ///< toDouble(result)
};

/// The operation `op` (as in ExtendedCase) of the program's integer arithmetic.
inline Extended applyOperation(char op, Extended a, Extended b) {
  switch (op) {
    case '+':
      return add(a, b);
    case '-':
      return subtract(a, b);
    case '*':
      return multiply(a, b);
    case '/':
      return divide(a, b);
    default:
      return a;  // 'd': the value itself, rounded to double by the caller
  }
}

inline constexpr ExtendedCase kExtendedCases[] = {
#include "extended_cases.inc"
};

}  // namespace taper
