/*
 * Runs the six taper questions two ways, as a console conversation and as single form fields, and
 * checks the stored inputs, the wording of refusals and the order of the prompts. In the console
 * tests, converse feeds typed bytes through the real reader and console and hands back the inputs
 * with everything printed, which is compared with expected lines in code page 866. The
 * parameterised refusal cases go the same way, each giving a bad answer and then a good one. The
 * form tests call acceptAnswer directly, where the minutes' limit depends on the hour already
 * stored in the same TaperInputs. Both halves share the text constants below, so the two front
 * ends are held to common wording.
 */
#include "engine/dialogue.h"

#include <gtest/gtest.h>

#include <vector>

#include "answers.h"
#include "console/ask_loop.h"
#include "console/console.h"
#include "console/input_stream.h"
#include "test_util.h"

namespace taper {
namespace {

using testing::fileWith;

// The texts are spelled out here instead of being asked of the program, so a changed prompt or
// refusal fails a test.
constexpr std::u8string_view kDose = u8"Введите начальную дозу(кол-во таблеток):";
// A heading, not a question: it is printed once before the weekday and is not repeated when the
// weekday is refused.
constexpr std::u8string_view kStart = u8"Введите начальное время отсчёта:";
constexpr std::u8string_view kWeekday = u8"день недели (1=понедельник ... 7=воскресенье):";
constexpr std::u8string_view kHour = u8"часы:";
constexpr std::u8string_view kMinute = u8"минуты:";
constexpr std::u8string_view kReduction = u8"Какая часть таблетки убавляется за неделю:";
constexpr std::u8string_view kDays = u8"На сколько дней считать:";

constexpr std::u8string_view kWantReal = u8"Нужно число, например 2 или 0.25.";
constexpr std::u8string_view kOneSeparator =
    u8"Число пишется с одной точкой или запятой между цифрами, например 1.5 или 1,5.";
constexpr std::u8string_view kWantWhole = u8"Нужно целое число, например 3.";
// Chosen over kWantWhole when the fraction is written with a comma: a weekday of "1,5" gets this
// text, "1.5" gets the other.
constexpr std::u8string_view kWholeNoComma = u8"Здесь нужно целое число, без запятой, например 3.";
constexpr std::u8string_view kWantOne = u8"Нужно одно число.";
// This text and kWholeAlone are the form's refusals for stray words, by the kind of number wanted;
// the console cases expect kNumberAlone, since a typed line may hold several answers.
constexpr std::u8string_view kRealAlone = u8"Только число, без слов, например 1.5.";
constexpr std::u8string_view kWholeAlone =
    u8"Только целое число, без слов и других знаков, например 3.";
constexpr std::u8string_view kNumberAlone =
    u8"В строке должны быть только числа, без слов и других знаков.";
constexpr std::u8string_view kWantWeekday = u8"Нужно число от 1 до 7.";
// For the dose this is expected only on the negative side: "-1e999" gets it, while "1e999" is
// already above 720 and gets kDoseTooLarge.
constexpr std::u8string_view kBeyondDouble =
    u8"Слишком большое по модулю число: допускается не больше 1.7976931348623157e+308.";
// Expected only for the days. A weekday or an hour too big for an int is refused with the text of
// its own, narrower range.
constexpr std::u8string_view kBeyondInt = u8"Нужно целое число от -2147483648 до 2147483647.";
// The start in minutes has to fit an int: 35791394 * 60 = 2147483640, which leaves 7 minutes up to
// 2147483647. That is why the minutes' limit beside this hour is 7.
constexpr std::u8string_view kTooManyHours =
    u8"Слишком позднее время начала: часы не могут быть больше 35791394.";
constexpr std::u8string_view kNegativeHour = u8"Часы не могут быть отрицательными.";
// A dose is taken in halves: 720 tablets are 1440 halves a day, exactly one for each of its 1440
// minutes, so 720 is accepted and 720.5 is not.
constexpr std::u8string_view kDoseTooLarge =
    u8"Доза не может быть больше 720 таблеток в день: приёмы были бы чаще раза в минуту.";

// What one conversation left behind. The inputs are worth comparing only where answered is true;
// the console text is filled in either way.
struct Outcome {
  bool answered;
  TaperInputs inputs;
  std::string console;
};

// Holds a whole conversation with the input prepared in advance, so the end of the typed text is
// the end of input. The output is formatted as for a pipe or a file, which keeps the expected
// bytes independent of the terminal the tests run in.
Outcome converse(std::string_view typed) {
  auto in = fileWith(typed);
  auto out = fileWith("");
  InputStream input(in.get());
  AnswerReader reader(input);
  Console console(out.get(), dialogueFormat(platform::OutputKind::kPipeOrFile));
  Outcome o{};
  o.answered = askTaperInputs(reader, console, o.inputs);
  o.console = testing::readAll(out.get());
  return o;
}

// Turns the UTF-8 constants into the bytes the dialogue should print, one line for each text.
std::string console(std::initializer_list<std::u8string_view> texts) {
  return testing::lines(CodePage::kCp866, texts);
}

// Doubles are compared exactly: the typed text and the literal in the test should round to the
// same double, as "1e-1" and 0.1 do. The checks don't stop at the first mismatch, so one failure
// shows all the fields that differ.
void expectInputs(const TaperInputs& got, const TaperInputs& want) {
  EXPECT_EQ(got.startDose, want.startDose);
  EXPECT_EQ(got.startWeekday, want.startWeekday);
  EXPECT_EQ(got.startHour, want.startHour);
  EXPECT_EQ(got.startMinute, want.startMinute);
  EXPECT_EQ(got.weeklyReduction, want.weeklyReduction);
  EXPECT_EQ(got.dayBudget, want.dayBudget);
}

TEST(Dialogue, SevenPromptsInOrderAsCp866Bytes) {
  const Outcome o = converse(testing::consoleLines(testing::answers()));
  ASSERT_TRUE(o.answered);
  // The weekday is typed from 1 but stored from 0, so the typed 1 for Monday becomes 0 here and a
  // typed 7 becomes 6.
  expectInputs(o.inputs, {2, 0, 8, 0, 0.25, 3});
  EXPECT_EQ(o.console, console({kDose, kStart, kWeekday, kHour, kMinute, kReduction, kDays}));
  // The first prompt by hand: "Введите" in code page 866.
  EXPECT_EQ(o.console.substr(0, 7), "\x82\xA2\xA5\xA4\xA8\xE2\xA5");
}

TEST(Dialogue, AnswersTypedAheadOnOneLine) {
  const Outcome o = converse("2 7 22 30 0.5 2");
  ASSERT_TRUE(o.answered);
  expectInputs(o.inputs, {2, 6, 22, 30, 0.5, 2});
}

TEST(Dialogue, AcceptedAsTyped) {
  // Late hours and minutes shift the start; no dose, a growing dose and no budget are allowed.
  const Outcome o = converse("0 1 25 70 -0.5 0");
  ASSERT_TRUE(o.answered);
  expectInputs(o.inputs, {0, 0, 25, 70, -0.5, 0});
  expectInputs(converse("-1 7 0 0 1e-1 -3").inputs, {-1, 6, 0, 0, 0.1, -3});
  // Both upper limits at once: the largest dose, and the latest start, 35791394 * 60 + 7 =
  // 2147483647 minutes.
  expectInputs(converse("720 1 35791394 7 0 1").inputs, {720, 0, 35791394, 7, 0, 1});
  // A point with no digit after it ends the number, where nothing follows it on its line.
  expectInputs(converse("1.\n1 8 0 0.25 3\n").inputs, {1, 0, 8, 0, 0.25, 3});
}

// A byte-order mark at the very start (answers saved by Notepad as UTF-8) is skipped; bytes
// that only begin one, or one later on, are no answer.
TEST(Dialogue, ByteOrderMarkAtTheStartSkipped) {
  // The literal is split after the mark because a hex escape takes in every hex digit that
  // follows: "\xBF2" would be read as one escape too large for a char.
  const Outcome marked = converse(
      "\xEF\xBB\xBF"
      "2\r\n1\r\n8\r\n0\r\n0.25\r\n3\r\n");
  ASSERT_TRUE(marked.answered);
  expectInputs(marked.inputs, {2, 0, 8, 0, 0.25, 3});
  EXPECT_EQ(marked.console, console({kDose, kStart, kWeekday, kHour, kMinute, kReduction, kDays}));
  const std::pair<const char*, std::u8string_view> notMarks[] = {
      {"\xEF\xBB"
       "2 1 8 0 0.25 3",
       kWantReal},
      {"\xEF"
       "2 1 8 0 0.25 3",
       kWantReal},
      {"\xEF\xBB\xBF\xEF\xBB\xBF"
       "2 1 8 0 0.25 3",
       kWantReal},
      {"2\n\xEF\xBB\xBF"
       "1 8 0 0.25 3",
       kWantWhole},
  };
  // No good line follows the bad one, so the conversation runs out of input after the refusal and
  // ends unanswered.
  for (const auto& [typed, refusal] : notMarks) {
    const Outcome o = converse(typed);
    EXPECT_FALSE(o.answered) << typed;
    EXPECT_NE(o.console.find(testing::lines(CodePage::kCp866, {refusal})), std::string::npos)
        << typed;
  }
  // A mark with nothing after it counts as empty input, not as an answer.
  EXPECT_FALSE(converse("\xEF\xBB\xBF").answered);
}

struct RefusalCase {
  // Becomes the last part of the test's name, so it must be unique and made of letters and digits,
  // without spaces.
  const char* name;
  const char* typed;
  // The whole expected output in order: prompts, refusals and the prompts asked again.
  std::vector<std::u8string_view> console;
  TaperInputs inputs;
  // GoogleTest finds this by argument-dependent lookup and shows the case by its name; without it
  // a failure would print the struct's raw bytes.
  friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, AsksAgainAndUsesTheCorrectedAnswer) {
  const RefusalCase& c = GetParam();
  const Outcome o = converse(c.typed);
  ASSERT_TRUE(o.answered);
  expectInputs(o.inputs, c.inputs);
  std::string want;
  // Encoded one text at a time because console takes an initializer_list, which can't be made from
  // a vector.
  for (auto text : c.console) want += console({text});
  EXPECT_EQ(o.console, want);
}

// What is still printed after an accepted dose when no later answer is refused.
const std::vector<std::u8string_view> kRest = {kStart, kWeekday, kHour, kMinute, kReduction, kDays};

// Lets a case write its own start and add kRest. The left side is taken by value and extended, so
// kRest itself is never changed. The cases name the vector type before their braces because a bare
// braced list can't be an operand of +.
std::vector<std::u8string_view> operator+(std::vector<std::u8string_view> a,
                                          const std::vector<std::u8string_view>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A number refused at its own question keeps the answers before it and drops the rest of its line:
// "2 1,5" keeps the dose 2 and asks the weekday again. A stray word refuses the line from the
// question being asked, so "2 1 8 0 0.25 30 дней" is refused at the dose and the next line
// supplies all six answers. In HourBeyondInt three hours are refused in turn, then 35791394 is
// taken, 8 minutes are one too many, and 7 fit.
INSTANTIATE_TEST_SUITE_P(
    BadAnswers, Refusal,
    ::testing::Values(
        RefusalCase{
            "SecondSeparatorInDose",
            "1,5,2 1 8 0 0.25 3\n1.5,2\n1,5 1 8 0 0,25 3\n",
            std::vector<std::u8string_view>{kDose, kOneSeparator, kDose, kOneSeparator, kDose} +
                kRest,
            {1.5, 0, 8, 0, 0.25, 3}},
        RefusalCase{"DecimalCommaInWholeNumbers",
                    "2 1,5\n1 8,0\n8 0 0.25 3,5\n3\n",
                    {kDose, kStart, kWeekday, kWholeNoComma, kWeekday, kHour, kWholeNoComma, kHour,
                     kMinute, kReduction, kDays, kWholeNoComma, kDays},
                    {2, 0, 8, 0, 0.25, 3}},
        RefusalCase{"WordAfterDose",
                    "1.5 таблетки\n1.5\n1 8 0 0.25 3\n",
                    std::vector<std::u8string_view>{kDose, kNumberAlone, kDose} + kRest,
                    {1.5, 0, 8, 0, 0.25, 3}},
        RefusalCase{"WordAfterEachLaterAnswer",
                    "2\n1 день\n1\n8 ч\n8\n0 мин\n0\n0.25 таблетки\n0.25\n2 месяца\n60\n",
                    {kDose, kStart, kWeekday, kNumberAlone, kWeekday, kHour, kNumberAlone, kHour,
                     kMinute, kNumberAlone, kMinute, kReduction, kNumberAlone, kReduction, kDays,
                     kNumberAlone, kDays},
                    {2, 0, 8, 0, 0.25, 60}},
        RefusalCase{
            "SignsAfterDose",
            "1 ,5\n1.5 8:00\n1.5\n1 8 0 0.25 3\n",
            std::vector<std::u8string_view>{kDose, kNumberAlone, kDose, kNumberAlone, kDose} +
                kRest,
            {1.5, 0, 8, 0, 0.25, 3}},
        RefusalCase{"BlankAfterThePoint",  // "1. 5" is no dose of 1 and a Friday
                    "1. 5 8 0 0.25 3\n1.5 5 8 0 0.25 3\n",
                    std::vector<std::u8string_view>{kDose, kOneSeparator, kDose} + kRest,
                    {1.5, 4, 8, 0, 0.25, 3}},
        RefusalCase{"NumbersAfterTheLastAnswer",
                    "2 1 8 0 0.25 30 40\n1 000\n1000\n",
                    {kDose, kStart, kWeekday, kHour, kMinute, kReduction, kDays, kWantOne, kDays,
                     kWantOne, kDays},
                    {2, 0, 8, 0, 0.25, 1000}},
        RefusalCase{"WordAtTheEndOfAnswersTypedAhead",  // nothing of the line is taken
                    "2 1 8 0 0.25 30 дней\n3 2 9 0 0.5 30\n",
                    std::vector<std::u8string_view>{kDose, kNumberAlone, kDose} + kRest,
                    {3, 1, 9, 0, 0.5, 30}},
        RefusalCase{"WordForDose",
                    "two\n2 1 8 0 0.25 3",
                    std::vector<std::u8string_view>{kDose, kWantReal, kDose} + kRest,
                    {2, 0, 8, 0, 0.25, 3}},
        RefusalCase{"InfinityIsNotAWord",
                    "inf\n2 1 8 0 0.25 3",
                    std::vector<std::u8string_view>{kDose, kWantReal, kDose} + kRest,
                    {2, 0, 8, 0, 0.25, 3}},
        RefusalCase{
            "DoseBeyondDoubleRange",
            "1e999\n-1e999\n2 1 8 0 0.25 3",
            std::vector<std::u8string_view>{kDose, kDoseTooLarge, kDose, kBeyondDouble, kDose} +
                kRest,
            {2, 0, 8, 0, 0.25, 3}},
        RefusalCase{
            "ReductionBeyondDoubleRange",
            "2 1 8 0 -1e999\n0.25 3",
            {kDose, kStart, kWeekday, kHour, kMinute, kReduction, kBeyondDouble, kReduction, kDays},
            {2, 0, 8, 0, 0.25, 3}},
        RefusalCase{"DoseAboveOneHalfAMinute",
                    "720.5\n720 1 8 0 0.25 3",
                    std::vector<std::u8string_view>{kDose, kDoseTooLarge, kDose} + kRest,
                    {720, 0, 8, 0, 0.25, 3}},
        RefusalCase{
            "FractionForWeekday",
            "2\n1.5\n1\n8\n0\n0.25\n3\n",
            {kDose, kStart, kWeekday, kWantWhole, kWeekday, kHour, kMinute, kReduction, kDays},
            {2, 0, 8, 0, 0.25, 3}},
        RefusalCase{
            "WeekdayOutsideOneToSeven",
            "2\n0\n8\n-1\n99999999999\n7\n8 0 0.25 3\n",
            {kDose, kStart, kWeekday, kWantWeekday, kWeekday, kWantWeekday, kWeekday, kWantWeekday,
             kWeekday, kWantWeekday, kWeekday, kHour, kMinute, kReduction, kDays},
            {2, 6, 8, 0, 0.25, 3}},
        RefusalCase{"NegativeTime",
                    "2 1 -8\n8 -1\n0 0.25 3\n",
                    {kDose, kStart, kWeekday, kHour, kNegativeHour, kHour, kMinute,
                     u8"Минуты не могут быть отрицательными.", kMinute, kReduction, kDays},
                    {2, 0, 8, 0, 0.25, 3}},
        RefusalCase{"HourBeyondInt",
                    "2 1 99999999999\n-99999999999\n35791395\n35791394 8\n7 0.25 3\n",
                    {kDose, kStart, kWeekday, kHour, kTooManyHours, kHour, kNegativeHour, kHour,
                     kTooManyHours, kHour, kMinute,
                     u8"Слишком позднее время начала: при этих часах минуты не могут быть больше "
                     u8"7.",
                     kMinute, kReduction, kDays},
                    {2, 0, 35791394, 7, 0.25, 3}},
        RefusalCase{"DaysBeyondInt",
                    "2 1 8 0 0.25 99999999999\n3\n",
                    {kDose, kStart, kWeekday, kHour, kMinute, kReduction, kDays, kBeyondInt, kDays},
                    {2, 0, 8, 0, 0.25, 3}},
        RefusalCase{"TrailingLettersOnDays",
                    "2 1 8 0 0.25\n12abc\n3\n",
                    {kDose, kStart, kWeekday, kHour, kMinute, kReduction, kDays, kWantWhole, kDays},
                    {2, 0, 8, 0, 0.25, 3}}),
    [](const auto& info) { return info.param.name; });

// A stuck key or a pasted file: refused on its own terms, its line dropped, the next used.
TEST(Dialogue, EndlessAnswerIsRefused) {
  constexpr std::u8string_view kTooLong =
      u8"Слишком длинный ответ: допускается не больше 400 знаков.";
  const std::string endless(100'000, '3');
  // The " 1 8" after the long answer must go with it; if it were kept, 1 would be taken as the
  // dose.
  const Outcome dose = converse(endless + " 1 8\n2 1 8 0 0.25 3");
  ASSERT_TRUE(dose.answered);
  expectInputs(dose.inputs, {2, 0, 8, 0, 0.25, 3});
  EXPECT_EQ(dose.console,
            console({kDose, kTooLong, kDose, kStart, kWeekday, kHour, kMinute, kReduction, kDays}));
  // Here the five answers before the long one on the same line stay accepted, and only the days
  // are asked again.
  const Outcome days = converse("2 1 8 0 0.25 " + endless + "\n3\n");
  ASSERT_TRUE(days.answered);
  expectInputs(days.inputs, {2, 0, 8, 0, 0.25, 3});
  EXPECT_EQ(days.console,
            console({kDose, kStart, kWeekday, kHour, kMinute, kReduction, kDays, kTooLong, kDays}));
}

TEST(DialogueEndOfInput, EveryQuestion) {
  // Input ending after 0 ... 5 accepted answers, and after a refused one.
  const char* typed[] = {"", "2", "2 1", "2 1 8", "2 1 8 0", "2 1 8 0 0.25", "2 1 8 0 0.25 x"};
  for (const char* t : typed) {
    EXPECT_FALSE(converse(t).answered) << '"' << t << '"';
  }
  // The hour is asked before the end of input is noticed, so its prompt is the last thing printed,
  // with no refusal after it.
  EXPECT_EQ(converse("2 1").console, console({kDose, kStart, kWeekday, kHour}));
}

// A form's field: the console's rules and texts, one number to a field.
struct FieldCase {
  Question question;
  // A view with its own length, so that a case can hold a zero byte: "3\0" is given as two
  // characters and must be refused, not read as 3.
  std::string_view typed;
  int hourSoFar;               // the earlier answer the minutes' limit depends on
  std::u8string_view refusal;  // empty where the answer is accepted
};

TEST(FormField, RefusedWithTheConsolesTexts) {
  // Where several things are wrong, the cases fix which is named: "2 3x" is told that one number
  // is wanted, while "2x" is told to leave out the other signs.
  const FieldCase cases[] = {
      {Question::kDose, "2,5,", 0, kOneSeparator},
      {Question::kDose, "1.5,2", 0, kOneSeparator},
      {Question::kDose, ",5", 0, kWantReal},
      {Question::kDose, "1.5 таблетки", 0, kRealAlone},
      {Question::kDose, "1,5 табл", 0, kRealAlone},
      {Question::kDose, "1,5табл", 0, kRealAlone},
      {Question::kDose, "1.5 -", 0, kRealAlone},
      {Question::kReduction, "0.25%", 0, kRealAlone},
      {Question::kDose, "two", 0, kWantReal},
      {Question::kDose, "", 0, kWantReal},
      {Question::kDose, "   ", 0, kWantReal},
      {Question::kDose, "720.5", 0, kDoseTooLarge},
      {Question::kDose, "-1e999", 0, kBeyondDouble},
      {Question::kDose, "2 3", 0, kWantOne},
      {Question::kDose, "2x", 0, kRealAlone},
      {Question::kDose, "2 3x", 0, kWantOne},
      {Question::kWeekday, "1.5", 0, kWantWhole},
      {Question::kWeekday, "8", 0, kWantWeekday},
      {Question::kWeekday, "99999999999", 0, kWantWeekday},
      {Question::kWeekday, "", 0, kWantWhole},
      {Question::kHour, "-8", 0, kNegativeHour},
      {Question::kHour, "35791395", 0, kTooManyHours},
      {Question::kMinute, "-1", 0, u8"Минуты не могут быть отрицательными."},
      {Question::kMinute, "8", 35791394,
       u8"Слишком позднее время начала: при этих часах минуты не могут быть больше 7."},
      {Question::kReduction, "0,2,5", 0, kOneSeparator},
      {Question::kDays, "2,5", 0, kWholeNoComma},
      {Question::kReduction, "1e999", 0, kBeyondDouble},
      {Question::kDays, "99999999999", 0, kBeyondInt},
      {Question::kDays, "12abc", 0, kWholeAlone},
      {Question::kDays, "28 дней", 0, kWholeAlone},
      {Question::kHour, "8:00", 0, kWholeAlone},
      {Question::kDays, "3 4", 0, kWantOne},
      {Question::kDays, std::string_view("3\0", 2), 0, kWholeAlone},
  };
  for (const FieldCase& c : cases) {
    TaperInputs inputs{};
    inputs.startHour = c.hourSoFar;
    // Copied after the hour is set, so the comparison below also shows that a refusal leaves the
    // earlier answer alone.
    const TaperInputs before = inputs;
    const auto refusal = acceptAnswer(c.question, c.typed, inputs);
    // Must stop the test here, as the next line dereferences the optional.
    ASSERT_TRUE(refusal.has_value()) << c.typed;
    EXPECT_EQ(testing::plain(*refusal), testing::plain(c.refusal)) << c.typed;
    expectInputs(inputs, before);  // nothing stored from a refused answer
  }
  // One character over the limit of 400.
  const std::string endless(401, '3');
  TaperInputs inputs{};
  // An answer wrongly accepted turns into an empty text, so the comparison fails without
  // dereferencing an empty optional.
  EXPECT_EQ(testing::plain(acceptAnswer(Question::kDays, endless, inputs).value_or(u8"")),
            "Слишком длинный ответ: допускается не больше 400 знаков.");
}

TEST(FormField, AcceptedAnswersStoredAsTheConsoleStoresThem) {
  TaperInputs inputs{};
  // The order matters: the hour is stored before the minutes are checked, and 7 is the most that
  // fits beside 35791394. Spaces and a tab around a number and a leading plus are accepted too.
  const std::pair<Question, std::string_view> answers[] = {
      {Question::kDose, " 2,5 "}, {Question::kWeekday, "7"},       {Question::kHour, "+35791394"},
      {Question::kMinute, "7\t"}, {Question::kReduction, "-1e-3"}, {Question::kDays, "0"},
  };
  for (const auto& [question, typed] : answers) {
    const auto refusal = acceptAnswer(question, typed, inputs);
    EXPECT_FALSE(refusal.has_value()) << typed << ": " << testing::plain(refusal.value_or(u8""));
  }
  expectInputs(inputs, {2.5, 6, 35791394, 7, -1e-3, 0});
  EXPECT_EQ(converse("2.5 7 35791394 7 -1e-3 0").inputs.startHour, inputs.startHour);
}

// A refused hour leaves no limit behind for the minutes.
TEST(FormField, ForgottenAnswerSetsNoLimit) {
  TaperInputs inputs{};
  ASSERT_FALSE(acceptAnswer(Question::kHour, "35791394", inputs).has_value());
  EXPECT_TRUE(acceptAnswer(Question::kMinute, "100", inputs).has_value());
  // With the hour 35791394 stored, 100 minutes are over the limit of 7; once it is forgotten, the
  // same 100 is accepted.
  forgetAnswer(Question::kHour, inputs);
  EXPECT_FALSE(acceptAnswer(Question::kMinute, "100", inputs).has_value());
  // Clears the 100 minutes just stored as well, so the result must equal a fresh TaperInputs.
  for (const Question question : kQuestions) forgetAnswer(question, inputs);
  expectInputs(inputs, TaperInputs{});
}

// The form's labels are the console's questions, asked in the console's order.
TEST(FormField, LabelsAreTheConsolesQuestions) {
  // kStart is left out because it has no entry in kQuestions; it is compared separately with
  // startHeading.
  const std::u8string_view prompts[] = {kDose, kWeekday, kHour, kMinute, kReduction, kDays};
  // Stops the test on a different count, since the loop uses one index for both arrays.
  ASSERT_EQ(std::size(kQuestions), std::size(prompts));
  for (std::size_t i = 0; i < std::size(prompts); ++i) {
    EXPECT_EQ(testing::plain(questionText(kQuestions[i])), testing::plain(prompts[i]));
  }
  EXPECT_EQ(testing::plain(startHeading()), testing::plain(kStart));
}

}  // namespace
}  // namespace taper
