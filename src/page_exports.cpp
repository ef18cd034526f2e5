// The engine as the web page calls it: the typed answers in; the plan's bytes and what to
// tell the person about them out. Texts cross as NUL-terminated UTF-8.
#include <cstddef>
#include <string>
#include <string_view>

#include "dialogue.h"
#include "plan_notes.h"
#include "report.h"
#include "schedule.h"

#define TAPER_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

// What a browser tab can hold with room to spare; a longer plan is refused whole.
constexpr std::size_t kLargestPlan = std::size_t{512} << 20;

taper::TaperInputs inputs;
// One bit per question, in the order asked; set only while every earlier one is set, as a
// later answer's rule may read an earlier one.
unsigned accepted = 0;
constexpr unsigned kAllAccepted = (1u << std::size(taper::kQuestions)) - 1;

std::string field;   // the text of the field being checked
std::string handed;  // the last text handed out, kept until the next
taper::MemorySink plan(kLargestPlan);
std::string facts;  // what the person is told about `plan`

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
  if (const auto refusal = taper::acceptAnswer(question, field, inputs)) {
    taper::forgetAnswer(question, inputs);  // a later rule must not read what is refused
    return handOut(*refusal);
  }
  if (accepted == bit - 1) accepted |= bit;
  return nullptr;
}

/// Makes the plan from the six accepted answers: 1 when made, 0 when an answer is missing,
/// -1 when the plan would be larger than kLargestPlan (nothing of it kept).
TAPER_EXPORT(taper_make_plan) int taperMakePlan() {
  plan.clear();
  facts.clear();
  if (accepted != kAllAccepted) return 0;
  taper::Report report(plan);
  const taper::PlanSummary summary = taper::runSchedule(inputs, report);
  report.flush();
  if (report.failed()) {
    plan.clear();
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
