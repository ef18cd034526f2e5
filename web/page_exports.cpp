// The engine as the web page calls it: the typed answers in; the plan's bytes and what to
// tell the person about them out. Texts come in as UTF-8 by pointer and length, in the room
// taper_text_room gives, and go out NUL-terminated.
#include <algorithm>
#include <bitset>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/calendar_text.h"
#include "calendar/chain.h"
#include "calendar/plan.h"
#include "calendar/plan_text.h"
#include "calendar/reminders.h"
#include "calendar/start_note.h"
#include "engine/dialogue.h"
#include "engine/plan_lookup.h"
#include "engine/plan_notes.h"
#include "engine/report.h"
#include "engine/schedule.h"
#include "text/decimal_text.h"
#include "text/utf8.h"

#define TAPER_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

using taper::Question;

// What a browser tab can hold with room to spare; a longer plan is refused whole.
constexpr std::size_t kLargestPlan = std::size_t{512} << 20;
// The halves a calendar is kept for, at ten bytes each, beside the plan's bytes: a longer
// plan is saved whole but shown without a calendar.
constexpr std::size_t kLargestCalendar = std::size_t{8} << 20;
constexpr std::size_t kQuestionCount = taper::kQuestionCount;

// The place of `question` in the order asked.
constexpr std::size_t orderOf(Question question) { return static_cast<std::size_t>(question); }

// The answers as the page's fields hold them, and the plan made last with all that is told
// of it. Every call of the page reads or changes this one object.
struct PageSession {
  taper::TaperInputs inputs;
  // How many questions, from the first, are accepted in the order asked: a later answer's
  // rule may read an earlier one, so an answer counts only once those before it do.
  std::size_t acceptedInOrder = 0;
  // The questions whose last answer was accepted on its own, whatever the others.
  std::bitset<kQuestionCount> valid;

  std::string room;                          // where the page puts the text it passes next
  std::string handed;                        // the last text handed out, kept until the next
  taper::MemorySink bytes{kLargestPlan};     // the table.txt written last
  std::string facts;                         // what the person is told about `plan`
  std::optional<taper::Date> nextStartDate;  // the date the next plan starts on, if any
  // The plan made last: every fact of it is asked of this.
  taper::Plan plan{kLargestCalendar};
  taper::Reminders reminders;
  bool reminderWeeksRefused = false;  // the last refusal of reminders was about their weeks
  std::u8string daysToZeroRefusal;    // why the last count of days to zero found none

  bool accepted(Question question) const { return orderOf(question) < acceptedInOrder; }
  bool allAccepted() const { return acceptedInOrder == kQuestionCount; }
  bool isValid(Question question) const { return valid[orderOf(question)]; }

  // Checks `typed` as the answer to `question`: nullopt once accepted.
  std::optional<std::u8string> accept(Question question, std::string_view typed) {
    const std::size_t order = orderOf(question);
    // This answer and every later one are to be checked again.
    acceptedInOrder = std::min(acceptedInOrder, order);
    valid[order] = false;
    if (auto refusal = taper::acceptAnswer(question, typed, inputs)) {
      taper::forgetAnswer(question, inputs);  // a later rule must not read what is refused
      return refusal;
    }
    valid[order] = true;
    if (acceptedInOrder == order) acceptedInOrder = order + 1;
    return std::nullopt;
  }

  const char* handOut(std::u8string_view text) {
    handed.assign(text.begin(), text.end());
    return handed.c_str();
  }
};

PageSession session;

std::optional<Question> questionAt(int index) {
  if (index < 0 || std::size_t(index) >= kQuestionCount) return std::nullopt;
  return taper::kQuestions[index];
}

const char* handOut(std::u8string_view text) { return session.handOut(text); }

// The text the page passed at `text`, `length` bytes long.
std::string_view passed(const char* text, std::size_t length) {
  return length == 0 ? std::string_view{} : std::string_view{text, length};
}

// The device's local day, as the page reads its clock; nothing where the parts name none.
std::optional<taper::Date> deviceDay(int year, int month, int day, int minuteOfDay) {
  if (month < 1 || month > 12 || day < 1 || day > 31 || minuteOfDay < 0 || minuteOfDay >= 1440) {
    return std::nullopt;
  }
  return taper::Date{year, static_cast<unsigned>(month), static_cast<unsigned>(day)};
}

// Minute `minute` of `day` on the clock of the plan made last, which counts from midnight of
// its start date; for a plan with one.
long long clockOf(taper::Date day, int minute) {
  return session.plan.clockOf(day, static_cast<unsigned>(minute));
}

// The answers accepted, where they make a plan that starts on `start` (every one accepted, the
// weekday the date's); nullptr where they do not.
const taper::TaperInputs* inputsFor(taper::Date start) {
  const bool whole =
      session.allAccepted() && taper::weekdayOf(start) == session.inputs.startWeekday;
  return whole ? &session.inputs : nullptr;
}

// The first half of the plan made last at the device's local day and minute given or later;
// nothing where every half is past, or the plan has no date or no calendar.
std::optional<std::uint32_t> nextHalf(int year, int month, int day, int minuteOfDay) {
  const auto today = deviceDay(year, month, day, minuteOfDay);
  const taper::PlanCalendar& calendar = session.plan.calendar();
  if (!session.plan.startDate() || !calendar.complete() || !today) return std::nullopt;
  const std::uint32_t next = calendar.halfFrom(clockOf(*today, minuteOfDay));
  if (next == calendar.minutes().size()) return std::nullopt;
  return next;
}

// The names of the events of the plan made last: each part's halves by the names of the parts
// up to it, so that a half moved by a change of pace is never taken for the old one's event
// (which a phone might keep, unchanged, under the same name).
taper::EventNames eventNames() {
  const taper::Plan& plan = session.plan;
  std::vector<std::string> keys;
  for (const taper::PlanPart& part : plan.parts()) {
    keys.push_back(taper::planKey(part.inputs, plan.dateOf(part.startDay)));
  }
  taper::EventNames names = taper::chainEventNames(plan.parts(), plan.calendar(), keys);
  for (std::size_t part = 0; plan.changed() && part < plan.parts().size(); ++part) {
    const std::u8string note = taper::planPartNote(plan, part);
    names.partNotes.emplace_back(note.begin(), note.end());
  }
  return names;
}

// The halves the days to zero are counted through: a plan longer than that is one the page
// refuses to keep anyway (at a line of 28 bytes a half, its 512 MB).
constexpr std::int64_t kMostHalvesToZero = kLargestPlan / 28;

}  // namespace

/// Room for `length` bytes of text, for the page to fill and pass, by its address and
/// length, to the call that reads it; good until the next room asked for.
TAPER_EXPORT(taper_text_room) char* taperTextRoom(std::size_t length) {
  session.room.assign(length, '\0');
  return session.room.data();
}

/// The text of question `index` (0 ... 5, in the order asked); nullptr past the last.
TAPER_EXPORT(taper_question) const char* taperQuestion(int index) {
  const auto question = questionAt(index);
  return question ? handOut(taper::questionText(*question)) : nullptr;
}

/// The name of question `index`, as the page's fields and address know it ("dose").
TAPER_EXPORT(taper_question_key) const char* taperQuestionKey(int index) {
  const auto question = questionAt(index);
  if (!question) return nullptr;
  const std::string_view key = taper::rowOf(*question).key;
  return handOut({reinterpret_cast<const char8_t*>(key.data()), key.size()});
}

/// What the answer to question `index` is called on paper ("Начальная доза").
TAPER_EXPORT(taper_answer_name) const char* taperAnswerName(int index) {
  const auto question = questionAt(index);
  return question ? handOut(taper::answerName(*question)) : nullptr;
}

/// The accepted answer to question `index` as a plan on paper shows it ("1.5 табл. в
/// сутки"); nullptr where the answer is not accepted.
TAPER_EXPORT(taper_answer_text) const char* taperAnswerText(int index) {
  const auto question = questionAt(index);
  if (!question || !session.isValid(*question)) return nullptr;
  return handOut(taper::answerText(*question, session.inputs));
}

TAPER_EXPORT(taper_start_heading) const char* taperStartHeading() {
  return handOut(taper::startHeading());
}

/// Checks the text passed, a field's, as the answer to question `index`, the earlier ones
/// having been accepted; nullptr once it is accepted, else why it is refused.
TAPER_EXPORT(taper_accept)
const char* taperAccept(int index, const char* typed, std::size_t length) {
  const auto question = questionAt(index);
  if (!question) return handOut(u8"?");
  const auto refusal = session.accept(*question, passed(typed, length));
  return refusal ? handOut(*refusal) : nullptr;
}

/// What to say at question `index`'s field of its answer, accepted, though it looks mistyped;
/// nullptr where nothing. The reduction's is said once the dose it is held against is accepted.
TAPER_EXPORT(taper_answer_warning) const char* taperAnswerWarning(int index) {
  const auto question = questionAt(index);
  if (!question || !session.isValid(*question) || !session.isValid(Question::kDose)) {
    return nullptr;
  }
  const std::u8string warning = taper::answerWarning(*question, session.inputs);
  return warning.empty() ? nullptr : handOut(warning);
}

/// Makes the plan from the six accepted answers: 1 when made, 0 when an answer is missing,
/// -1 when the plan would be larger than kLargestPlan (nothing of it kept; taper_plan_refusal
/// says so).
TAPER_EXPORT(taper_make_plan) int taperMakePlan() {
  session.bytes.clear();
  session.facts.clear();
  session.plan.clear();
  if (!session.allAccepted()) return 0;
  taper::Report report(session.bytes);
  const bool made = session.plan.make(session.inputs, session.nextStartDate, report);
  report.flush();
  if (!made || report.failed()) {
    session.bytes.clear();
    session.plan.clear();
    return -1;
  }
  std::u8string text =
      u8"План составлен " + taper::planFacts(session.inputs, session.plan.summary()) + u8".";
  for (const std::u8string& warning : taper::planWarnings(session.inputs, session.plan.summary())) {
    text += u8"\n" + warning;
  }
  session.facts.assign(text.begin(), text.end());
  return 1;
}

/// Changes the pace of the plan made last, which must have a date, from the first half at or
/// after the moment in the text passed ("2026-12-28T08:00\n0,125\n90": its local date and
/// time, then the new reduction and days as typed): nullptr once done, else why not. The
/// calendar is the whole plan's once taper_make_chain has run.
TAPER_EXPORT(taper_add_change)
const char* taperAddChange(const char* typed, std::size_t length) {
  const std::u8string change =
      u8"Изменение темпа " +
      taper::decimalText(static_cast<long long>(session.plan.parts().size()));
  const std::u8string prefix = change + u8": ";
  if (!session.plan.made() || !session.plan.startDate()) {
    return handOut(
        u8"Изменить темп можно, только если план составлен и в нём указана дата начала.");
  }
  const std::string_view text = passed(typed, length);
  const std::size_t first = text.find('\n');
  const std::size_t second = first == std::string_view::npos ? first : text.find('\n', first + 1);
  const std::string_view moment = text.substr(0, first);
  const auto digit = [&](std::size_t at) { return moment[at] >= '0' && moment[at] <= '9'; };
  // "2026-12-28T08:00", as a date-and-time field gives it.
  if (second == std::string_view::npos || moment.size() != 16 || moment[10] != 'T' ||
      moment[13] != ':' || !digit(11) || !digit(12) || !digit(14) || !digit(15)) {
    return handOut(prefix + u8"нужны и дата, и время, когда меняется темп.");
  }
  const auto date = taper::parseDate(moment.substr(0, 10));
  const unsigned hour = (moment[11] - '0') * 10u + (moment[12] - '0');
  const unsigned minute = (moment[14] - '0') * 10u + (moment[15] - '0');
  if (!date || hour > 23 || minute > 59) {
    return handOut(prefix + u8"такой даты или времени не существует, проверьте их.");
  }
  const long day = taper::daysFromCivil(*date) - taper::daysFromCivil(*session.plan.startDate());
  const auto refusal = session.plan.addChange(
      day, hour * 60 + minute, text.substr(first + 1, second - first - 1), text.substr(second + 1));
  if (!refusal) return nullptr;
  // "Изменение темпа 1, снижение: нужно число, …": an answer's own refusal, within the sentence.
  if (refusal->answer.empty()) return handOut(prefix + refusal->text);
  return handOut(change + u8", " + std::u8string(refusal->answer) + u8": " +
                 taper::utf8::lowerFirstLetter(refusal->text));
}

/// Lays out the calendar of the whole plan made of its parts, once its changes are added, and
/// says what it holds, the last half's tense by the device's local day and minute given.
TAPER_EXPORT(taper_make_chain) void taperMakeChain(int year, int month, int day, int minuteOfDay) {
  if (!session.plan.changed()) return;
  session.plan.layOut();
  const auto today = deviceDay(year, month, day, minuteOfDay);
  const std::u8string text =
      taper::chainFacts(session.plan, today ? clockOf(*today, minuteOfDay) : LLONG_MIN);
  session.facts.assign(text.begin(), text.end());
}

/// How many parts the plan made last has: 1, and one more for each change of pace.
TAPER_EXPORT(taper_parts) int taperParts() { return static_cast<int>(session.plan.parts().size()); }

/// Writes part `part` (0, 1, ...) of the plan made last as the console writes it from that
/// part's answers: 1 when done (taper_plan_block and the rest give its bytes), -1 when too
/// large to keep.
TAPER_EXPORT(taper_make_part) int taperMakePart(int part) {
  session.bytes.clear();
  if (part < 0 || static_cast<std::size_t>(part) >= session.plan.parts().size()) return 0;
  taper::Report report(session.bytes);
  taper::runSchedule(session.plan.parts()[part].inputs, report);
  report.flush();
  if (report.failed()) {
    session.bytes.clear();
    return -1;
  }
  return 1;
}

/// What is said of the plan made last as a whole, as JSON: its parts (see planPartsJson),
/// when its pace last changed, its days where it changed, and the stem of its files' names,
/// by the device's local day given for a plan without a date.
TAPER_EXPORT(taper_plan_whole) const char* taperPlanWhole(int year, int month, int day) {
  const taper::Plan& plan = session.plan;
  const auto today = deviceDay(year, month, day, 0);
  std::string out = "{\"parts\":" + taper::planPartsJson(plan) + ",";
  taper::appendField(out, "changed", taper::planChangedText(plan));
  out += ',';
  taper::appendField(out, "days", taper::planDaysText(plan));
  out += ',';
  taper::appendField(out, "stem", taper::planFileStem(plan, today.value_or(taper::Date{})));
  out += ',';
  taper::appendField(out, "since", taper::planRemindersSuffix(plan));
  out += '}';
  session.handed = out;
  return session.handed.c_str();
}

/// Where the plan made last stands at the device's local day and minute given, as JSON (see
/// planNowJson); nullptr for an impossible moment.
TAPER_EXPORT(taper_plan_now)
const char* taperPlanNow(int year, int month, int day, int minuteOfDay) {
  const auto today = deviceDay(year, month, day, minuteOfDay);
  if (!today) return nullptr;
  session.handed = taper::planNowJson(session.plan, *today, static_cast<unsigned>(minuteOfDay));
  return session.handed.c_str();
}

/// What to tell the person of a plan too large to keep (taper_make_plan's -1).
TAPER_EXPORT(taper_plan_refusal) const char* taperPlanRefusal() {
  return handOut(u8"План не составлен: он больше " + taper::decimalText(kLargestPlan >> 20) +
                 u8" МБ, в браузере такой файл не сохранить. Его составит программа taper.");
}

/// After a plan is made: what it holds and how it ended, then one line per warning.
TAPER_EXPORT(taper_plan_facts) const char* taperPlanFacts() { return session.facts.c_str(); }
/// The plan's bytes in blocks (taper_plan_blocks of them), each at taper_plan_block,
/// taper_plan_block_size long.
TAPER_EXPORT(taper_plan_blocks) std::size_t taperPlanBlocks() {
  return session.bytes.blocks().size();
}
TAPER_EXPORT(taper_plan_block) const char* taperPlanBlock(std::size_t index) {
  return index < session.bytes.blocks().size() ? session.bytes.blocks()[index].data() : nullptr;
}
TAPER_EXPORT(taper_plan_block_size) std::size_t taperPlanBlockSize(std::size_t index) {
  return index < session.bytes.blocks().size() ? session.bytes.blocks()[index].size() : 0;
}

/// The weekday of the date passed ("YYYY-MM-DD"): 1 (Monday) ... 7, as the weekday question
/// takes it; 0 where it is no start date.
TAPER_EXPORT(taper_date_weekday) int taperDateWeekday(const char* value, std::size_t length) {
  const auto date = taper::parseStartDate(passed(value, length));
  return date ? taper::weekdayOf(*date) + 1 : 0;
}

/// Why the text passed is not a start date; nullptr where it is.
TAPER_EXPORT(taper_date_refusal)
const char* taperDateRefusal(const char* value, std::size_t length) {
  const auto refusal = taper::refuseStartDate(passed(value, length));
  return refusal ? handOut(*refusal) : nullptr;
}

/// "14 декабря 2026" for the date passed; nullptr where it is no start date.
TAPER_EXPORT(taper_date_text) const char* taperDateText(const char* value, std::size_t length) {
  const auto date = taper::parseStartDate(passed(value, length));
  return date ? handOut(taper::dateText(*date)) : nullptr;
}

/// "понедельник" ... "воскресенье" for 1 ... 7.
TAPER_EXPORT(taper_weekday_name) const char* taperWeekdayName(int weekday) {
  return taper::isWeekday(weekday - 1) ? handOut(taper::weekdayName(weekday - 1)) : nullptr;
}

/// Dates the next plans from the date passed, or takes their dates away where it is empty; the date
/// must fall on the weekday answered, which must be accepted first. nullptr once done, else why
/// not.
TAPER_EXPORT(taper_set_start_date)
const char* taperSetStartDate(const char* value, std::size_t length) {
  const std::string_view text = passed(value, length);
  session.nextStartDate.reset();
  if (text.empty()) return nullptr;
  if (const auto refusal = taper::refuseStartDate(text)) return handOut(*refusal);
  const taper::Date date = *taper::parseStartDate(text);
  if (!session.accepted(Question::kWeekday) ||
      taper::weekdayOf(date) != session.inputs.startWeekday) {
    return handOut(u8"День недели не совпадает с датой.");
  }
  session.nextStartDate = date;
  return nullptr;
}

/// The daily dose ("1.25") at the first half from the device's local day and minute given of
/// the plan the accepted answers would make from the start date passed; nullptr where there
/// is none (an answer not accepted, every half past, too far to work out).
TAPER_EXPORT(taper_dose_now)
const char* taperDoseNow(const char* value, std::size_t length, int year, int month, int day,
                         int minuteOfDay) {
  const auto start = taper::parseStartDate(passed(value, length));
  const auto today = deviceDay(year, month, day, minuteOfDay);
  const taper::TaperInputs* inputs = start ? inputsFor(*start) : nullptr;
  if (!inputs || !today) return nullptr;
  const taper::HalfAt next =
      taper::halfFromNow(*inputs, *start, *today, static_cast<unsigned>(minuteOfDay));
  return next.end == taper::LookupEnd::kFound ? handOut(taper::doseText(next.dose)) : nullptr;
}

/// The date ("YYYY-MM-DD") of the first half of the plan made last at the device's local day
/// and minute given or later: where its reminders begin. nullptr where every half is past, or
/// the plan has no date.
TAPER_EXPORT(taper_next_half_date)
const char* taperNextHalfDate(int year, int month, int day, int minuteOfDay) {
  const auto next = nextHalf(year, month, day, minuteOfDay);
  if (!next) return nullptr;
  return handOut(taper::isoDate(session.plan.dateOf(session.plan.calendar().dayOfHalf(*next))));
}

/// What to say at the start date's field of the start date passed, before the device's local
/// day and minute given: that the plan began then, and its dose now where every answer is
/// accepted; nullptr for a date from today on, or none.
TAPER_EXPORT(taper_start_note)
const char* taperStartNote(const char* value, std::size_t length, int year, int month, int day,
                           int minuteOfDay) {
  const auto start = taper::parseStartDate(passed(value, length));
  const auto today = deviceDay(year, month, day, minuteOfDay);
  if (!start || !today) return nullptr;
  const std::u8string note =
      taper::pastStartText(inputsFor(*start), *start, *today, static_cast<unsigned>(minuteOfDay));
  return note.empty() ? nullptr : handOut(note);
}

/// The day count that runs the plan of the answers accepted until its dose is used up: 1 or
/// more; 0 where there is none, taper_days_to_zero_refusal saying why.
TAPER_EXPORT(taper_days_to_zero) int taperDaysToZero() {
  session.daysToZeroRefusal.clear();
  const taper::TaperInputs& inputs = session.inputs;
  std::u8string& why = session.daysToZeroRefusal;
  if (!session.accepted(Question::kReduction)) {
    why = u8"Сначала ответьте на вопросы о дозе, начале приёма и снижении.";
  } else if (inputs.startDose <= 0) {
    why = u8"При начальной дозе 0 или меньше в плане нет ни одной половинки.";
  } else if (inputs.weeklyReduction <= 0) {
    why = u8"Доза не дойдёт до нуля: снижение за неделю должно быть больше нуля.";
  } else {
    const taper::DaysToZero found = taper::daysToZero(inputs, kMostHalvesToZero);
    if (found.end == taper::LookupEnd::kFound) return found.days;
    why = found.end == taper::LookupEnd::kTooLong
              ? u8"План до нуля занял бы больше " + taper::decimalText(kLargestPlan >> 20) +
                    u8" МБ — в браузере такой не составить. Его можно составить в программе taper."
              : u8"Доза не дойдёт до нуля даже за самый долгий срок, на который можно составить "
                u8"план.";
  }
  return 0;
}

TAPER_EXPORT(taper_days_to_zero_refusal) const char* taperDaysToZeroRefusal() {
  return handOut(session.daysToZeroRefusal);
}

/// The calendar's rows for the plan made last; -1 where the plan was too long to keep one.
TAPER_EXPORT(taper_calendar_rows) long taperCalendarRows() {
  return session.plan.calendar().complete()
             ? static_cast<long>(session.plan.calendar().rows().size())
             : -1;
}

/// Where the calendar of the plan made last begins, how it ends (by the device's local day and
/// minute given) and how many of its halves fall at night, a line each (any may be empty).
TAPER_EXPORT(taper_calendar_notes)
const char* taperCalendarNotes(int year, int month, int day, int minuteOfDay) {
  const taper::Plan& plan = session.plan;
  const auto today = deviceDay(year, month, day, minuteOfDay);
  // The end said as to come until it has, by the device's clock.
  const long long now = plan.startDate() && today ? clockOf(*today, minuteOfDay) : LLONG_MIN;
  return handOut(taper::calendarFirstText(plan.calendar(), plan.startDate()) + u8"\n" +
                 taper::calendarEndText(plan.calendar(), plan.summary(), plan.startDate(), now) +
                 u8"\n" + taper::calendarNightText(plan.calendar(), plan.startDate()));
}

/// Row `index` of the calendar as JSON.
TAPER_EXPORT(taper_calendar_row) const char* taperCalendarRow(long index) {
  if (!session.plan.calendar().complete() || index < 0 ||
      std::size_t(index) >= session.plan.calendar().rows().size()) {
    return nullptr;
  }
  session.handed =
      taper::calendarRowJson(session.plan.calendar(), std::size_t(index), session.plan.startDate());
  return session.handed.c_str();
}

/// The calendar's row that holds the date passed; -1 where the plan has no such day (or no
/// date).
TAPER_EXPORT(taper_calendar_row_of_date)
long taperCalendarRowOfDate(const char* value, std::size_t length) {
  const auto date = taper::parseDate(passed(value, length));
  if (!session.plan.startDate() || !date || !session.plan.calendar().complete()) return -1;
  const long day = taper::daysFromCivil(*date) - taper::daysFromCivil(*session.plan.startDate());
  if (day < 0) return -1;
  const auto row = session.plan.calendar().rowOf(static_cast<unsigned>(day));
  return row ? static_cast<long>(*row) : -1;
}

/// Where the plan made last stands at the device's local time given; nullptr without a date.
TAPER_EXPORT(taper_calendar_now)
const char* taperCalendarNow(int year, int month, int day, int minuteOfDay) {
  const auto today = deviceDay(year, month, day, minuteOfDay);
  if (!session.plan.startDate() || !session.plan.calendar().complete() || !today) return nullptr;
  return handOut(taper::calendarNowText(session.plan.calendar(), session.plan.summary(),
                                        *session.plan.startDate(), *today,
                                        static_cast<unsigned>(minuteOfDay)));
}

/// "На сколько недель (от 1 до 8)": what the number of weeks of a file is asked with.
TAPER_EXPORT(taper_reminder_weeks_question) const char* taperReminderWeeksQuestion() {
  return handOut(taper::reminderWeeksQuestion());
}

/// The number of weeks typed in the text passed, as taper_reminders takes it (0: not a
/// number).
TAPER_EXPORT(taper_reminder_weeks) int taperReminderWeeks(const char* typed, std::size_t length) {
  return taper::reminderWeeks(passed(typed, length));
}

/// Makes reminders for `weeks` weeks from the date passed, stamped with the UTC moment given,
/// without the halves before the device's local day and minute given (`now...`): nullptr
/// once made (taper_reminders_file, taper_reminders_next), else why not.
TAPER_EXPORT(taper_reminders)
const char* taperReminders(int weeks, const char* value, std::size_t length, int year, int month,
                           int day, int hour, int minute, int second, int nowYear, int nowMonth,
                           int nowDay, int nowMinute) {
  const std::string_view from = passed(value, length);
  session.reminders = {};
  session.reminderWeeksRefused = false;
  const auto today = deviceDay(nowYear, nowMonth, nowDay, nowMinute);
  if (!session.plan.startDate() || !session.plan.calendar().complete())
    return handOut(u8"Нужна дата начала плана.");
  if (!today) return handOut(u8"Часы устройства показывают невозможное время.");
  const long long pastBefore = clockOf(*today, nowMinute);
  if (const auto refusal = taper::refuseReminders(
          session.plan.calendar(), *session.plan.startDate(), from, weeks, pastBefore)) {
    session.reminderWeeksRefused = refusal->aboutWeeks;
    return handOut(refusal->text);
  }
  const auto stamp = taper::utcStamp(year, month, day, hour, minute, second);
  if (!stamp) return handOut(u8"Часы устройства показывают невозможное время.");
  // The events the changes of pace moved, on the file's days: cancelled in it.
  const taper::EventNames names = eventNames();
  std::vector<taper::MovedHalf> moved;
  if (const auto day = taper::parseDate(from); day && session.plan.parts().size() > 1) {
    const long first = taper::daysFromCivil(*day) - taper::daysFromCivil(*session.plan.startDate());
    moved = taper::movedHalves(session.plan.parts(), session.plan.calendar(), names, first,
                               first + long{weeks} * taper::kDaysPerWeek);
  }
  session.reminders = taper::makeReminders(session.plan.calendar(), *session.plan.startDate(), from,
                                           weeks, *stamp, names, pastBefore, moved);
  return nullptr;
}

/// Why the plan made last is offered no reminders at all; nullptr where some can be made.
TAPER_EXPORT(taper_reminders_refused) const char* taperRemindersRefused() {
  if (!session.plan.startDate() || !session.plan.calendar().complete()) return nullptr;
  const auto refusal = taper::refuseAllReminders(session.plan.calendar());
  return refusal ? handOut(*refusal) : nullptr;
}

/// 1 where the reminders were refused for their number of weeks, 0 for their first day.
TAPER_EXPORT(taper_reminders_weeks_refused) int taperRemindersWeeksRefused() {
  return session.reminderWeeksRefused ? 1 : 0;
}

TAPER_EXPORT(taper_reminders_file) const char* taperRemindersFile() {
  return session.reminders.file.c_str();
}

/// What the file made last holds, in a sentence; then, on a line of its own, the date the
/// next file starts from ("YYYY-MM-DD"), or nothing where the plan ends with this one.
TAPER_EXPORT(taper_reminders_summary) const char* taperRemindersSummary() {
  std::u8string text = taper::remindersSummary(session.reminders) + u8"\n";
  if (!session.reminders.planEnds) text += taper::isoDate(session.reminders.next);
  return handOut(text);
}
