// The 80-bit extended format the plan's arithmetic is defined in, and the one conversion
// from it that the schedule needs fast.
#pragma once

#include <cassert>
#include <cfloat>
#include <climits>
#include <cmath>

#if !defined(__x86_64__) && !defined(__i386__)
#error "the plan's arithmetic needs the x87 80-bit extended format"
#endif

namespace taper {

static_assert(LDBL_MANT_DIG == 64, "long double must be the 80-bit extended format");

/// The minute of the schedule clock for a start offset (0 ... INT_MAX) and the elapsed
/// minutes: the integer part of (startOffset + elapsed) + 0.5, each sum rounded to the
/// extended format. False, leaving `minute` alone, if it does not fit an int.
inline bool clockMinute(long long startOffset, double elapsed, int& minute) {
  assert(startOffset >= 0 && startOffset <= INT_MAX && !(elapsed < 0));
  if (!(elapsed < 0x1p31)) return false;  // NaN and infinity included
  // Below 2^32 the two extended sums are within 2^-32 of the exact sum, so they give the
  // exact sum's minute unless its fraction lies that close to one half; only then is the
  // extended arithmetic needed. This keeps the x87 and its memory round trips off the path.
  const double whole = static_cast<double>(static_cast<long long>(elapsed));
  const double fraction = elapsed - whole;  // exact
  long long t;
  if (std::fabs(fraction - 0.5) > 0x1p-30) {
    t = startOffset + static_cast<long long>(whole) + (fraction > 0.5 ? 1 : 0);
  } else {
    long double clock = static_cast<long double>(startOffset) + elapsed;
    clock = clock + 0.5L;
    if (!(clock < 0x1p31L)) return false;
    t = static_cast<long long>(clock);
  }
  if (t > INT_MAX) return false;
  minute = static_cast<int>(t);
  return true;
}

}  // namespace taper
