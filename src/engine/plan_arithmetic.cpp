// The schedule's arithmetic, the exact path: each step in the integer arithmetic of
// extended_float.h.
#include "engine/plan_arithmetic.h"

#include <cassert>
#include <cstdint>

#include "arithmetic/extended_float.h"

namespace taper {
namespace exact {

double intervalFor(double dose) {
  // The same quotient as kIntervalAtOneTablet / dose, and no doubling that could overflow.
  return toDouble(divide(toExtended(kIntervalAtOneTablet), toExtended(dose)));
}

double roundedSum(double a, double b) { return toDouble(add(toExtended(a), toExtended(b))); }

double reducedDose(double dose, double interval, double reduction) {
  const Extended perWeek = multiply(toExtended(interval), toExtended(reduction));
  return toDouble(subtract(toExtended(dose), multiply(perWeek, toExtended(kPerMinuteOfWeek))));
}

std::uint64_t truncatedHalfUpSum(double a, double b) {
  assert(a >= 0 && a < 0x1p31 && b >= 0 && b < 0x1p31);
  return truncateToInteger(add(add(toExtended(a), toExtended(b)), toExtended(0.5)));
}

double shareReduction(double dose, double percent, int weeks) {
  assert(weeks > 0);
  const Extended share = divide(multiply(toExtended(dose), toExtended(percent)), toExtended(100.0));
  return toDouble(divide(share, toExtended(static_cast<double>(weeks))));
}

}  // namespace exact
}  // namespace taper
