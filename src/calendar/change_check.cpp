// The change form's answers, checked as the first form's are.
#include "calendar/change_check.h"

#include <optional>
#include <vector>

#include "calendar/calendar_text.h"
#include "calendar/chain.h"
#include "engine/dialogue.h"
#include "text/decimal_text.h"
#include "text/utf8.h"

namespace taper {

std::optional<ChangeMoment> readChangeMoment(const Plan& plan, std::string_view text,
                                             std::u8string& refusal) {
  const auto digit = [&](std::size_t at) { return text[at] >= '0' && text[at] <= '9'; };
  if (text.size() != 16 || text[10] != 'T' || text[13] != ':' || !digit(11) || !digit(12) ||
      !digit(14) || !digit(15)) {
    refusal = u8"нужны и дата, и время, когда меняется темп.";
    return std::nullopt;
  }
  const auto date = parseDate(text.substr(0, 10));
  const unsigned hour = (text[11] - '0') * 10u + (text[12] - '0');
  const unsigned minute = (text[14] - '0') * 10u + (text[15] - '0');
  if (!date || hour > 23 || minute > 59) {
    refusal = u8"такой даты или времени не существует, проверьте их.";
    return std::nullopt;
  }
  return ChangeMoment{daysFromCivil(*date) - daysFromCivil(*plan.startDate()), hour * 60 + minute};
}

std::string changeCheckJson(const Plan& plan, std::string_view moment, std::string_view cut,
                            std::string_view days, Date today, unsigned minute) {
  std::u8string momentRefusal, cutRefusal, daysRefusal, cutWarning, takeover, past;
  if (!plan.made() || !plan.startDate()) {
    momentRefusal =
        u8"Изменить темп можно, только если план составлен и в нём указана дата начала.";
  } else if (const auto at = readChangeMoment(plan, moment, momentRefusal); !at) {
    momentRefusal = utf8::upperFirstLetter(momentRefusal);
  } else {
    // Where the change takes over, found as the change itself finds it.
    std::vector<PlanPart> parts = plan.parts();
    if (auto refusal = addChange(parts, at->day, at->minute, "0", "1")) {
      momentRefusal = utf8::upperFirstLetter(refusal->text);
    } else {
      const PlanPart& added = parts.back();
      const long long clock =
          added.startDay * 1440LL + added.inputs.startHour * 60LL + added.inputs.startMinute;
      const std::u8string when = dateText(plan.dateOf(added.startDay)) + u8" в " +
                                 clockText(static_cast<unsigned>(clock % 1440));
      const std::u8string dose = doseText(added.inputs.startDose);
      takeover = u8"Новый темп начнётся с половинки " + when +
                 u8"; суточная доза на момент этой половинки — " + dose + u8" табл.";
      if (clock < plan.clockOf(today, minute)) {
        past = u8"Это время уже прошло: половинки с " + when +
               u8" до настоящего момента будут пересчитаны по новому темпу.";
      }
      TaperInputs inputs = added.inputs;
      if (auto refusal = acceptAnswer(Question::kReduction, cut, inputs)) {
        cutRefusal = std::move(*refusal);
      } else if (inputs.weeklyReduction < 0) {
        cutRefusal =
            u8"При изменении темпа доза не может расти: нужно число не меньше 0, например 0.125.";
      } else if (inputs.weeklyReduction > 0 && inputs.weeklyReduction >= inputs.startDose) {
        // "125" for 0.125: the dose gone within the week.
        cutWarning =
            u8"Внимание: снижение за неделю (" + realText(inputs.weeklyReduction) +
            u8" табл.) не меньше суточной дозы на момент изменения (" + dose +
            u8" табл.), и доза дойдёт до нуля за первую же неделю. Проверьте, нет ли опечатки.";
      }
      if (auto refusal = acceptAnswer(Question::kDays, days, inputs)) {
        daysRefusal = std::move(*refusal);
      }
    }
  }
  return JsonObject()
      .text("moment", momentRefusal)
      .text("cut", cutRefusal)
      .text("days", daysRefusal)
      .text("cutWarning", cutWarning)
      .text("takeover", takeover)
      .text("past", past)
      .done();
}

}  // namespace taper
