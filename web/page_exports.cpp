// The engine as the web page calls it: the typed answers in; the plan's bytes and what to
// tell the person about them out. Texts come in as UTF-8 by pointer and length, in the room
// taper_text_room gives, and go out NUL-terminated.
#include <algorithm>
#include <bitset>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/calendar_text.h"
#include "calendar/chain.h"
#include "calendar/change_check.h"
#include "calendar/page_texts.h"
#include "calendar/plan.h"
#include "calendar/plan_link.h"
#include "calendar/plan_text.h"
#include "calendar/reminders.h"
#include "calendar/start_note.h"
#include "engine/dialogue.h"
#include "engine/plan_lookup.h"
#include "engine/plan_notes.h"
#include "engine/report.h"
#include "engine/schedule.h"
#include "text/decimal_text.h"
#include "text/form_data.h"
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
std::string partKey(const taper::PlanPart& part) {
  return taper::planKey(part.inputs, session.plan.dateOf(part.startDay));
}

taper::EventNames eventNames() {
  const taper::Plan& plan = session.plan;
  std::vector<std::string> keys;
  for (const taper::PlanPart& part : plan.parts()) keys.push_back(partKey(part));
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

// The day count that runs the plan of `inputs` (its dose, start and reduction `answered`)
// until its dose is used up: 1 or more; 0 where there is none, `why` saying why.
int daysToZeroOf(const taper::TaperInputs& inputs, bool answered, std::u8string& why) {
  why.clear();
  if (!answered) {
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

// The same for the answers accepted.
int daysToZero() {
  return daysToZeroOf(session.inputs, session.accepted(Question::kReduction),
                      session.daysToZeroRefusal);
}

// "До нуля" as JSON: the days (0 for none), what the days' field then says, or why not.
const char* toZeroJson(int days, const std::u8string& why) {
  session.handed = taper::JsonObject()
                       .number("days", days)
                       .text("note", days > 0 ? u8"Подставлено дней: " + taper::decimalText(days) +
                                                    u8" — столько нужно, чтобы доза дошла до нуля."
                                              : u8"")
                       .text("refusal", days > 0 ? u8"" : why)
                       .done();
  return session.handed.c_str();
}

// Bytes known to be UTF-8 (ASCII keys, a link), as text.
std::u8string_view asText(std::string_view bytes) {
  return {reinterpret_cast<const char8_t*>(bytes.data()), bytes.size()};
}

}  // namespace

/// Room for `length` bytes of text, for the page to fill and pass, by its address and
/// length, to the call that reads it; good until the next room asked for.
TAPER_EXPORT(taper_text_room) char* taperTextRoom(std::size_t length) {
  session.room.assign(length, '\0');
  return session.room.data();
}

/// The page's texts of its questions and form, as JSON: each question's key (its field's id
/// and its answer's in the address), its text as the console asks it, its plain question for
/// the form, its name on paper, its Enter key's label and what a link lacking it means ('' where
/// it must answer it); the start's heading; what a reminders file's weeks are
/// asked with; and every sentence the page's script shows, by name.
TAPER_EXPORT(taper_page_texts) const char* taperPageTexts() {
  std::string questions = "[";
  for (const Question question : taper::kQuestions) {
    const taper::QuestionRow& row = taper::rowOf(question);
    if (question != taper::kQuestions.front()) questions += ',';
    questions += taper::JsonObject()
                     .text("key", asText(row.key))
                     .text("text", row.text)
                     .text("label", row.label)
                     .text("name", row.name)
                     .text("enterKey", asText(row.enterKey))
                     .text("linkDefault", row.linkDefault ? asText(*row.linkDefault) : u8"")
                     .done();
  }
  session.handed = taper::JsonObject()
                       .raw("questions", questions + "]")
                       .text("startHeading", taper::startHeading())
                       .text("reminderWeeks", taper::reminderWeeksQuestion())
                       .raw("sentences", taper::pageSentencesJson())
                       .done();
  return session.handed.c_str();
}

/// Checks the form's answers passed as form data (each question's key; "date", '' for none;
/// "date-incomplete=1" where the date field holds part of a date), in the order asked, at the
/// device's local day and minute given, and keeps those accepted (for "До нуля" and the plan)
/// and the date (for the plan, where it falls on the weekday answered). JSON: each answer's
/// refusal and warning, the first field refused ('' for none), the weekday the date answers
/// (0: none) and its name, the date's refusal, what the date's field says of a start already
/// past, and the daily dose the plan of these answers would have at its next half from now.
TAPER_EXPORT(taper_check_form)
const char* taperCheckForm(const char* typed, std::size_t length, int year, int month, int day,
                           int minuteOfDay) {
  std::map<std::string, std::string, std::less<>> given;
  for (taper::FormPair& pair : taper::readFormData(passed(typed, length))) {
    given.try_emplace(std::move(pair.name), std::move(pair.value));
  }
  const auto value = [&](std::string_view key) {
    const auto found = given.find(key);
    return found == given.end() ? std::string{} : found->second;
  };
  const std::string dateValue = value("date");
  std::optional<std::u8string> dateRefusal;
  std::optional<taper::Date> date;
  if (value("date-incomplete") == "1") {
    dateRefusal = u8"Дата введена не полностью.";
  } else if (!dateValue.empty()) {
    dateRefusal = taper::refuseStartDate(dateValue);
    if (!dateRefusal) date = taper::parseStartDate(dateValue);
  }
  taper::JsonObject fields;
  std::string firstRefused = dateRefusal ? "start-date" : "";
  for (const Question question : taper::kQuestions) {
    const std::string_view key = taper::rowOf(question).key;
    // The weekday a date gives is its answer.
    const std::string answer = question == Question::kWeekday && date
                                   ? std::to_string(taper::weekdayOf(*date) + 1)
                                   : value(key);
    const auto refusal = session.accept(question, answer);
    if (refusal && firstRefused.empty()) firstRefused = key;
    std::u8string warning;
    if (session.isValid(question) && session.isValid(Question::kDose)) {
      warning = taper::answerWarning(question, session.inputs);
    }
    fields.raw(key, taper::JsonObject()
                        .text("refusal", refusal.value_or(u8""))
                        .text("warning", warning)
                        .done());
  }
  // Only a date on the weekday answered dates the plan.
  session.nextStartDate.reset();
  if (date && session.accepted(Question::kWeekday) &&
      taper::weekdayOf(*date) == session.inputs.startWeekday) {
    session.nextStartDate = date;
  }
  const auto today = deviceDay(year, month, day, minuteOfDay);
  std::u8string note, doseAgain;
  if (date && today) {
    const taper::TaperInputs* inputs = inputsFor(*date);
    note = taper::pastStartText(inputs, *date, *today, static_cast<unsigned>(minuteOfDay));
    if (inputs) {
      const taper::HalfAt next =
          taper::halfFromNow(*inputs, *date, *today, static_cast<unsigned>(minuteOfDay));
      if (next.end == taper::LookupEnd::kFound) doseAgain = taper::doseText(next.dose);
    }
  }
  session.handed =
      taper::JsonObject()
          .raw("fields", fields.done())
          .text("firstRefused", asText(firstRefused))
          .number("weekday", date ? taper::weekdayOf(*date) + 1 : 0)
          .text("weekdayName", date ? taper::weekdayName(taper::weekdayOf(*date)) : u8"")
          .text("dateRefusal", dateRefusal.value_or(u8""))
          .text("startNote", note)
          .text("doseAgain", doseAgain)
          .done();
  return session.handed.c_str();
}

/// The change of pace's form passed as form data ("change=2026-12-28T08:00&cut=0,125&days=90",
/// or with `weeks`, or `pct`, `every` and `floor`), checked against the plan made last at the
/// device's local day and minute given, as JSON (changeCheckJson).
TAPER_EXPORT(taper_check_change)
const char* taperCheckChange(const char* typed, std::size_t length, int replacing, int year,
                             int month, int day, int minuteOfDay) {
  std::string moment;
  const taper::ChangeAsked asked = taper::readChangeAsked(passed(typed, length), moment);
  const auto today = deviceDay(year, month, day, minuteOfDay);
  if (!today) return nullptr;
  session.handed = taper::changeCheckJson(session.plan, moment, asked, *today,
                                          static_cast<unsigned>(minuteOfDay), replacing != 0);
  return session.handed.c_str();
}

/// "До нуля" for the answers checked last, as JSON: the days that run the plan until its dose
/// is used up (0 where there are none), what the days' field then says, or why there are none.
TAPER_EXPORT(taper_to_zero) const char* taperToZero() {
  const int days = daysToZero();
  return toZeroJson(days, session.daysToZeroRefusal);
}

/// "До нуля" for the change of pace's form passed as form data ("change=…&cut=…"), of the part
/// the change would make from the plan made last: counted as the days question counts them,
/// from that part's first half, as JSON like taper_to_zero's.
TAPER_EXPORT(taper_change_to_zero)
const char* taperChangeToZero(const char* typed, std::size_t length, int replacing) {
  std::string moment;
  const taper::ChangeAsked typedChange = taper::readChangeAsked(passed(typed, length), moment);
  taper::ChangeAsked asked;
  asked.cut = typedChange.cut;
  asked.days = "1";
  std::u8string why;
  std::vector<taper::PlanPart> parts = session.plan.made() && replacing != 0
                                           ? taper::withoutLastChange(session.plan.parts())
                                           : session.plan.parts();
  // Why the change itself cannot be, where it cannot: its moment, or its reduction.
  bool answered = false;
  if (session.plan.made() && session.plan.startDate()) {
    if (const auto at = taper::readChangeMoment(session.plan, moment, why)) {
      const auto refusal = taper::addChange(parts, at->day, at->minute, asked);
      answered = !refusal;
      if (refusal) why = refusal->text;
    }
    if (!answered) return toZeroJson(0, taper::utf8::upperFirstLetter(why));
  }
  taper::TaperInputs inputs = parts.back().inputs;
  return toZeroJson(daysToZeroOf(inputs, answered, why), why);
}

/// What the address's fragment passed (without '#') says, as JSON (readPlanLinkJson).
TAPER_EXPORT(taper_read_link) const char* taperReadLink(const char* text, std::size_t length) {
  session.handed = taper::readPlanLinkJson(passed(text, length));
  return session.handed.c_str();
}

/// The address's fragment (with '#') of the answers and changes passed as form data
/// (writePlanLink), as JSON: the `link`, and where it would be longer than any link is read,
/// the `refusal` of its last change.
TAPER_EXPORT(taper_write_link) const char* taperWriteLink(const char* typed, std::size_t length) {
  const std::string link = taper::writePlanLink(passed(typed, length));
  // Every link the page makes, it takes.
  session.handed =
      taper::JsonObject()
          .text("link", asText(link))
          .text("refusal", link.size() - 1 > taper::kLongestLink
                               ? u8"Больше изменений темпа в этом плане сделать нельзя: ссылка на "
                                 u8"план стала бы длиннее " +
                                     taper::groupedText(taper::kLongestLink) + u8" знаков."
                               : u8"")
          .done();
  return session.handed.c_str();
}

/// The plan made last on paper: its answers, named, and its changes, as JSON pairs.
TAPER_EXPORT(taper_paper) const char* taperPaper() {
  session.handed = taper::planPaperJson(session.plan);
  return session.handed.c_str();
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
/// after the moment in the form data passed ("change=2026-12-28T08:00&cut=0,125&days=90": its
/// local date and time, then the new reduction and days as typed): nullptr once done, else why
/// not. The calendar is the whole plan's once taper_make_chain has run.
TAPER_EXPORT(taper_add_change)
const char* taperAddChange(const char* typed, std::size_t length) {
  const std::u8string change =
      u8"Изменение темпа " + taper::decimalText(static_cast<long long>(session.plan.changes() + 1));
  const std::u8string prefix = change + u8": ";
  if (!session.plan.made() || !session.plan.startDate()) {
    return handOut(
        u8"Изменить темп можно, только если план составлен и в нём указана дата начала.");
  }
  std::string moment;
  taper::ChangeAsked asked = taper::readChangeAsked(passed(typed, length), moment);
  std::u8string why;
  const auto at = taper::readChangeMoment(session.plan, moment, why);
  if (!at) return handOut(prefix + why);
  if (asked.byTaken()) {
    if (auto refusal = taper::readTaken(session.plan, asked)) return handOut(prefix + *refusal);
  }
  const auto refusal = session.plan.addChange(at->day, at->minute, asked);
  if (!refusal) return nullptr;
  // "Изменение темпа 1, снижение: нужно число, …": an answer's own refusal, within the sentence.
  if (refusal->answer.empty()) return handOut(prefix + refusal->text);
  return handOut(change + u8", " + std::u8string(refusal->answer) + u8": " +
                 taper::utf8::lowerFirstLetter(refusal->text));
}

/// The halves of the plan made last that may be said to have been taken at another time: those
/// of yesterday and today by the device's local day given, as JSON (planTakenChoicesJson).
TAPER_EXPORT(taper_taken_choices)
const char* taperTakenChoices(int year, int month, int day, int minuteOfDay) {
  const auto today = deviceDay(year, month, day, minuteOfDay);
  session.handed =
      today ? taper::planTakenChoicesJson(session.plan, *today, static_cast<unsigned>(minuteOfDay))
            : "[]";
  return session.handed.c_str();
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

/// How many parts the plan made last has: 1, and one more for each change of pace (or for each
/// period of a cut by a share of the dose).
TAPER_EXPORT(taper_parts) int taperParts() { return static_cast<int>(session.plan.parts().size()); }

/// The first part of the plan made last that its last change made: those before it are as they
/// were before that change (0 for a plan never changed).
TAPER_EXPORT(taper_last_change_part) int taperLastChangePart() {
  return session.plan.made() ? static_cast<int>(taper::lastChangeStart(session.plan.parts())) : 0;
}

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
TAPER_EXPORT(taper_plan_whole)
const char* taperPlanWhole(int year, int month, int day, int minuteOfDay) {
  const taper::Plan& plan = session.plan;
  const auto today = deviceDay(year, month, day, minuteOfDay);
  session.handed =
      taper::JsonObject()
          .raw("parts", taper::planPartsJson(plan))
          .text("changed",
                taper::planChangedText(
                    plan, today && plan.startDate() ? clockOf(*today, minuteOfDay) : LLONG_MIN))
          .text("days", taper::planDaysText(plan))
          .text("stem", taper::planFileStem(plan, today.value_or(taper::Date{})))
          .text("since", taper::planRemindersSuffix(plan))
          .done();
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

/// After a plan is made: what it holds and how it ended, then each warning, as a JSON array.
TAPER_EXPORT(taper_plan_facts) const char* taperPlanFacts() {
  std::string out = "[";
  std::string_view rest = session.facts;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    if (out.size() > 1) out += ',';
    taper::appendJson(out, asText(line));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  session.handed = out + "]";
  return session.handed.c_str();
}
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

/// The date ("YYYY-MM-DD") of the first half of the plan made last at the device's local day
/// and minute given or later: where its reminders begin. nullptr where every half is past, or
/// the plan has no date.
TAPER_EXPORT(taper_next_half_date)
const char* taperNextHalfDate(int year, int month, int day, int minuteOfDay) {
  const auto next = nextHalf(year, month, day, minuteOfDay);
  if (!next) return nullptr;
  return handOut(taper::isoDate(session.plan.dateOf(session.plan.calendar().dayOfHalf(*next))));
}

/// The calendar's rows for the plan made last; -1 where the plan was too long to keep one.
TAPER_EXPORT(taper_calendar_rows) long taperCalendarRows() {
  return session.plan.calendar().complete()
             ? static_cast<long>(session.plan.calendar().rows().size())
             : -1;
}

/// Where the calendar of the plan made last begins (`first`), how it ends (`end`, by the
/// device's local day and minute given) and how many of its halves fall at night (`nights`),
/// as JSON; any may be empty.
TAPER_EXPORT(taper_calendar_notes)
const char* taperCalendarNotes(int year, int month, int day, int minuteOfDay) {
  const taper::Plan& plan = session.plan;
  const auto today = deviceDay(year, month, day, minuteOfDay);
  // The end said as to come until it has, by the device's clock.
  const long long now = plan.startDate() && today ? clockOf(*today, minuteOfDay) : LLONG_MIN;
  session.handed =
      taper::JsonObject()
          .text("first", taper::calendarFirstText(plan.calendar(), plan.startDate()))
          .text("end",
                taper::calendarEndText(plan.calendar(), plan.summary(), plan.startDate(), now))
          .text("nights", taper::calendarNightText(plan.calendar(), plan.startDate()))
          .text("withheld", taper::calendarWithheldText(plan.calendar(), plan.parts().size()))
          .done();
  return session.handed.c_str();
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
                               first + long{weeks} * taper::kDaysPerWeek, partKey);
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

/// What the file made last holds, in a sentence (`summary`), and the date the next file starts
/// from ("YYYY-MM-DD", `next`; '' where the plan ends with this one), as JSON.
TAPER_EXPORT(taper_reminders_summary) const char* taperRemindersSummary() {
  session.handed =
      taper::JsonObject()
          .text("summary", taper::remindersSummary(session.reminders))
          .text("next", session.reminders.planEnds ? u8"" : taper::isoDate(session.reminders.next))
          .done();
  return session.handed.c_str();
}
