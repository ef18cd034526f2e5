// The half's line, inline where a plan is written: a long plan is made of these lines.
#pragma once

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "arithmetic/number_format.h"
#include "engine/report.h"
#include "text/codepage.h"

namespace taper {

inline void Report::writeHalf(unsigned minuteOfDay, double dose) {
  assert(minuteOfDay < 24 * 60);
  assert(dose > 0 && dose <= kMaxDailyDose);  // the schedule takes no other
  char* p = lineStart();
  // "HH : MM" and a blank, eight bytes at once; the blank is the dose text's first byte.
  std::memcpy(p, kClockTexts[minuteOfDay].data(), 8);
  p += 7;
  // A fixed-size copy is a few moves; the text's true length ends the line.
  const auto bits = std::bit_cast<std::uint64_t>(dose);
  const bool repeated = bits == doseBits_;
  if (repeated && doseTextLength_ != 0) {
    std::memcpy(p, doseText_, kDoseTextRoom);
    end_ = p + doseTextLength_;
    return;
  }
  static constexpr auto kDosePrefix = encode(u8"  (V доза = ", CodePage::kCp1251);
  // The longest dose text, "  (V доза = 720.000000)" and CR LF, fits the room it is kept and
  // copied in; the number's spill falls on the ")" after it.
  constexpr std::size_t kWholeDigits = [] {
    std::size_t digits = 1;
    for (int rest = kMaxDailyDose; rest >= 10; rest /= 10) ++digits;
    return digits;
  }();
  static_assert(kDosePrefix.size + kWholeDigits + 1 + 6 + 1 + 2 <= kDoseTextRoom);
  static_assert(kNumberSpill <= 1);
  char* const text = p;
  p = put(p, kDosePrefix);
  p = writeFixed<6>(p, dose);
  *p++ = ')';
  endLine(p);
  doseBits_ = bits;
  doseTextLength_ = 0;
  // Kept once a dose repeats, by value: 32 bytes whatever the length, as the line has room
  // for them. Read back at once, the bytes just stored stall the processor a while: a
  // falling dose, new on every line, would pay that for nothing.
  if (repeated) {
    const auto length = static_cast<std::size_t>(end_ - text);
    assert(length <= kDoseTextRoom);
    std::memcpy(doseText_, text, kDoseTextRoom);
    doseTextLength_ = length;
  }
}

}  // namespace taper
