// The engine as the web page calls it: the typed answers in; the plan's bytes and what to
// tell the person about them out. Texts cross as NUL-terminated UTF-8.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "calendar/calendar.h"
#include "calendar/reminders.h"
#include "engine/dialogue.h"
#include "engine/plan_notes.h"
#include "engine/report.h"
#include "engine/schedule.h"

#define TAPER_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

// What a browser tab can hold with room to spare; a longer plan is refused whole.
constexpr std::size_t kLargestPlan = std::size_t{512} << 20;
// The halves a calendar is kept for, at ten bytes each, beside the plan's bytes: a longer
// plan is saved whole but shown without a calendar.
constexpr std::size_t kLargestCalendar = std::size_t{8} << 20;

taper::TaperInputs inputs;
// One bit per question, in the order asked; set only while every earlier one is set, as a
// later answer's rule may read an earlier one.
unsigned accepted = 0;
// One bit per question whose last answer was accepted on its own, whatever the others.
unsigned valid = 0;
constexpr unsigned kAllAccepted = (1u << std::size(taper::kQuestions)) - 1;

std::string field;   // the text of the field being checked
std::string handed;  // the last text handed out, kept until the next
taper::MemorySink plan(kLargestPlan);
std::string facts;  // what the person is told about `plan`
taper::PlanCalendar calendar(kLargestCalendar);
std::optional<taper::Date> nextStartDate;  // the date the next plan starts on, if any
std::optional<taper::Date> startDate;      // the date the plan made last starts on, if any
taper::PlanSummary summary;                // how the plan made last went
taper::Reminders reminders;
bool reminderWeeksRefused = false;  // the last refusal of reminders was about their weeks

bool isQuestion(int index) { return index >= 0 && index < int(std::size(taper::kQuestions)); }

const char* handOut(std::u8string_view text) {
  handed.assign(text.begin(), text.end());
  return handed.c_str();
}

}  // namespace

/// Room for `length` bytes of a field's text, to be filled before taper_accept.
TAPER_EXPORT(taper_field) char* taperField(std::size_t length) {
  field.assign(length, '\0');
  return field.data();
}

/// The text of question `index` (0 ... 5, in the order asked).
TAPER_EXPORT(taper_question) const char* taperQuestion(int index) {
  return isQuestion(index) ? handOut(taper::questionText(taper::kQuestions[index])) : nullptr;
}

/// The accepted answer to question `index` as a plan on paper shows it ("1.5 табл. в
/// сутки"); nullptr where the answer is not accepted.
TAPER_EXPORT(taper_answer_text) const char* taperAnswerText(int index) {
  if (!isQuestion(index) || (valid & 1u << index) == 0) return nullptr;
  return handOut(taper::answerText(taper::kQuestions[index], inputs));
}

TAPER_EXPORT(taper_start_heading) const char* taperStartHeading() {
  return handOut(taper::startHeading());
}

/// Checks the field's text as the answer to question `index`, the earlier ones having been
/// accepted; nullptr once it is accepted, else why it is refused.
TAPER_EXPORT(taper_accept) const char* taperAccept(int index) {
  if (!isQuestion(index)) return handOut(u8"?");
  const unsigned bit = 1u << index;
  accepted &= bit - 1;  // this answer and every later one are to be checked again
  const taper::Question question = taper::kQuestions[index];
  valid &= ~bit;
  if (const auto refusal = taper::acceptAnswer(question, field, inputs)) {
    taper::forgetAnswer(question, inputs);  // a later rule must not read what is refused
    return handOut(*refusal);
  }
  valid |= bit;
  if (accepted == bit - 1) accepted |= bit;
  return nullptr;
}

/// What to say at question `index`'s field of its answer, accepted, though it looks mistyped;
/// nullptr where nothing. The reduction's is said once the dose it is held against is accepted.
TAPER_EXPORT(taper_answer_warning) const char* taperAnswerWarning(int index) {
  if (!isQuestion(index)) return nullptr;
  const unsigned needed = 1u | 1u << index;  // the dose and this answer
  if ((valid & needed) != needed) return nullptr;
  std::u8string warning;
  if (taper::kQuestions[index] == taper::Question::kDose) warning = taper::doseWarning(inputs);
  if (taper::kQuestions[index] == taper::Question::kReduction) {
    warning = taper::reductionWarning(inputs);
  }
  return warning.empty() ? nullptr : handOut(warning);
}

/// Makes the plan from the six accepted answers: 1 when made, 0 when an answer is missing,
/// -1 when the plan would be larger than kLargestPlan (nothing of it kept).
TAPER_EXPORT(taper_make_plan) int taperMakePlan() {
  plan.clear();
  facts.clear();
  calendar.start(0);
  startDate.reset();
  summary = {};
  if (accepted != kAllAccepted) return 0;
  // Only a date on the weekday answered dates this plan.
  if (nextStartDate && taper::weekdayOf(*nextStartDate) == inputs.startWeekday) {
    startDate = nextStartDate;
  }
  taper::Report report(plan);
  summary = taper::recordPlan(inputs, report, calendar);
  report.flush();
  if (report.failed()) {
    plan.clear();
    calendar.start(0);
    startDate.reset();
    return -1;
  }
  std::u8string text = u8"План составлен " + taper::planFacts(inputs, summary) + u8".";
  for (const std::u8string& warning : taper::planWarnings(inputs, summary)) {
    text += u8"\n" + warning;
  }
  facts.assign(text.begin(), text.end());
  return 1;
}

/// After a plan is made: what it holds and how it ended, then one line per warning.
TAPER_EXPORT(taper_plan_facts) const char* taperPlanFacts() { return facts.c_str(); }
/// The plan's bytes in blocks (taper_plan_blocks of them), each at taper_plan_block,
/// taper_plan_block_size long.
TAPER_EXPORT(taper_plan_blocks) std::size_t taperPlanBlocks() { return plan.blocks().size(); }
TAPER_EXPORT(taper_plan_block) const char* taperPlanBlock(std::size_t index) {
  return index < plan.blocks().size() ? plan.blocks()[index].data() : nullptr;
}
TAPER_EXPORT(taper_plan_block_size) std::size_t taperPlanBlockSize(std::size_t index) {
  return index < plan.blocks().size() ? plan.blocks()[index].size() : 0;
}

/// The weekday of the date in the field ("YYYY-MM-DD"): 1 (Monday) ... 7, as the weekday
/// question takes it; 0 where the field holds no start date.
TAPER_EXPORT(taper_date_weekday) int taperDateWeekday() {
  const auto date = taper::parseStartDate(field);
  return date ? taper::weekdayOf(*date) + 1 : 0;
}

/// Why the field's text is not a start date; nullptr where it is.
TAPER_EXPORT(taper_date_refusal) const char* taperDateRefusal() {
  const auto refusal = taper::refuseStartDate(field);
  return refusal ? handOut(*refusal) : nullptr;
}

/// "14 декабря 2026" for the field's date; nullptr where it holds no start date.
TAPER_EXPORT(taper_date_text) const char* taperDateText() {
  const auto date = taper::parseStartDate(field);
  return date ? handOut(taper::dateText(*date)) : nullptr;
}

/// "понедельник" ... "воскресенье" for 1 ... 7.
TAPER_EXPORT(taper_weekday_name) const char* taperWeekdayName(int weekday) {
  return taper::isWeekday(weekday - 1) ? handOut(taper::weekdayName(weekday - 1)) : nullptr;
}

/// Dates the next plans from the field's date, or takes their dates away where the field is
/// empty; the date must fall on the weekday answered, which must be accepted first. nullptr
/// once done, else why not.
TAPER_EXPORT(taper_set_start_date) const char* taperSetStartDate() {
  nextStartDate.reset();
  if (field.empty()) return nullptr;
  if (const auto refusal = taper::refuseStartDate(field)) return handOut(*refusal);
  const taper::Date date = *taper::parseStartDate(field);
  const unsigned weekdayAccepted = 1u << 1;  // the weekday is the second question
  if ((accepted & weekdayAccepted) == 0 || taper::weekdayOf(date) != inputs.startWeekday) {
    return handOut(u8"День недели не совпадает с датой.");
  }
  nextStartDate = date;
  return nullptr;
}

/// The calendar's rows for the plan made last; -1 where the plan was too long to keep one.
TAPER_EXPORT(taper_calendar_rows) long taperCalendarRows() {
  return calendar.complete() ? static_cast<long>(calendar.rows().size()) : -1;
}

/// Where the calendar of the plan made last begins, how it ends and how many of its halves
/// fall at night, a line each (any may be empty).
TAPER_EXPORT(taper_calendar_notes) const char* taperCalendarNotes() {
  return handOut(taper::calendarFirstText(calendar, startDate) + u8"\n" +
                 taper::calendarEndText(calendar, summary, startDate) + u8"\n" +
                 taper::calendarNightText(calendar, startDate));
}

/// Row `index` of the calendar as JSON.
TAPER_EXPORT(taper_calendar_row) const char* taperCalendarRow(long index) {
  if (!calendar.complete() || index < 0 || std::size_t(index) >= calendar.rows().size()) {
    return nullptr;
  }
  handed = taper::calendarRowJson(calendar, std::size_t(index), startDate);
  return handed.c_str();
}

/// The calendar's row that holds the field's date; -1 where the plan has no such day (or no
/// date).
TAPER_EXPORT(taper_calendar_row_of_date) long taperCalendarRowOfDate() {
  const auto date = taper::parseDate(field);
  if (!startDate || !date || !calendar.complete()) return -1;
  const long day = taper::daysFromCivil(*date) - taper::daysFromCivil(*startDate);
  if (day < 0) return -1;
  const auto row = calendar.rowOf(static_cast<unsigned>(day));
  return row ? static_cast<long>(*row) : -1;
}

/// Where the plan made last stands at the device's local time given; nullptr without a date.
TAPER_EXPORT(taper_calendar_now)
const char* taperCalendarNow(int year, int month, int day, int minuteOfDay) {
  if (!startDate || !calendar.complete() || month < 1 || month > 12 || day < 1 || day > 31 ||
      minuteOfDay < 0 || minuteOfDay >= 1440) {
    return nullptr;
  }
  const taper::Date today{year, static_cast<unsigned>(month), static_cast<unsigned>(day)};
  return handOut(
      taper::calendarNowText(calendar, *startDate, today, static_cast<unsigned>(minuteOfDay)));
}

/// Makes reminders for `weeks` weeks from the field's date, stamped with the UTC moment
/// given: nullptr once made (taper_reminders_file, taper_reminders_next), else why not.
TAPER_EXPORT(taper_reminders)
const char* taperReminders(int weeks, int year, int month, int day, int hour, int minute,
                           int second) {
  reminders = {};
  reminderWeeksRefused = false;
  if (!startDate || !calendar.complete()) return handOut(u8"Нужна дата начала плана.");
  if (const auto refusal = taper::refuseReminders(calendar, *startDate, field, weeks)) {
    reminderWeeksRefused = refusal->aboutWeeks;
    return handOut(refusal->text);
  }
  const auto stamp = taper::utcStamp(year, month, day, hour, minute, second);
  if (!stamp) return handOut(u8"Часы устройства показывают невозможное время.");
  reminders = taper::makeReminders(calendar, *startDate, field, weeks, *stamp,
                                   taper::planKey(inputs, *startDate));
  return nullptr;
}

/// Why the plan made last is offered no reminders at all; nullptr where some can be made.
TAPER_EXPORT(taper_reminders_refused) const char* taperRemindersRefused() {
  if (!startDate || !calendar.complete()) return nullptr;
  const auto refusal = taper::refuseAllReminders(calendar);
  return refusal ? handOut(*refusal) : nullptr;
}

/// 1 where the reminders were refused for their number of weeks, 0 for their first day.
TAPER_EXPORT(taper_reminders_weeks_refused) int taperRemindersWeeksRefused() {
  return reminderWeeksRefused ? 1 : 0;
}

TAPER_EXPORT(taper_reminders_file) const char* taperRemindersFile() {
  return reminders.file.c_str();
}

/// What the file made last holds, in a sentence; then, on a line of its own, the date the
/// next file starts from ("YYYY-MM-DD"), or nothing where the plan ends with this one.
TAPER_EXPORT(taper_reminders_summary) const char* taperRemindersSummary() {
  std::u8string text = taper::remindersSummary(reminders) + u8"\n";
  if (!reminders.planEnds) text += taper::isoDate(reminders.next);
  return handOut(text);
}
