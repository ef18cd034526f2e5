// A start in the past, said.
#include "calendar/start_note.h"

#include "calendar/calendar.h"
#include "calendar/calendar_text.h"

namespace taper {

HalfAt halfFromNow(const TaperInputs& inputs, Date start, Date today, unsigned minute) {
  // Minutes from midnight of the start day to now: a start three days back, at minute 90, gives 3
  // * 1440 + 90 = 4410. The LL factor makes the product 64-bit even where long has 32 bits.
  const long long clock = (daysFromCivil(today) - daysFromCivil(start)) * 1440LL + minute;
  return findHalfFrom(inputs, clock, kMostHalvesToToday);
}

std::u8string pastStartText(const TaperInputs* inputs, Date start, Date today, unsigned minute) {
  const long daysAgo = daysFromCivil(today) - daysFromCivil(start);
  // Past this point at least one whole day has gone by, so the clock handed to the lookup is 1440
  // or more.
  if (daysAgo <= 0) return {};
  const std::u8string began = u8"Эта дата уже прошла: по плану приём начался " + dateText(start);
  if (inputs == nullptr) return began + u8".";
  const HalfAt next = halfFromNow(*inputs, start, today, minute);
  switch (next.end) {
    case LookupEnd::kFound:
      return began + u8"; суточная доза на момент следующей половинки — " + doseText(next.dose) +
             u8" табл.";
    case LookupEnd::kPlanEnded:
      // A plan without a half has none to have passed.
      if (findHalfFrom(*inputs, 0, 1).end == LookupEnd::kFound) {
        return began + u8", и все половинки плана уже позади.";
      }
      // No half even from minute 0: only the date sentence is said.
      break;
    case LookupEnd::kTooLong:
      break;
  }
  return began + u8".";
}

}  // namespace taper
