/*
 * Runs AnswerReader over prepared inputs and checks what a read returns: its status, its value and
 * the character left waiting after it. The table of cases passes one reader through a list of
 * reads, so a read starts exactly where the one before it stopped. Later tests pin the longest
 * answer accepted, the judgement of what follows a number on its line, and that judging consumes
 * nothing. The last one swaps the file for a stream that notices being asked for more than was
 * sent.
 */
#include "engine/answer_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "console/input_stream.h"
#include "test_util.h"

namespace taper {
namespace {

using testing::fileWith;

// The expected value where a real overflows: such a read still counts as kOk, unlike a whole
// number beyond int, which gives kOutOfRange.
constexpr double kInf = std::numeric_limits<double>::infinity();

// One read: 'i' whole number, 'r' real number, 's' skip the rest of the line.
struct Read {
  // Letters other than 's' and 'i' fall through to a real read, and for 's' the remaining fields
  // are not looked at.
  char kind;
  ReadStatus status = ReadStatus::kOk;
  double value = 0;
  // The defaults describe a read at the end of the input, so {'i', kEnd} alone also demands the
  // value 0 and EOF as the next character.
  int next = EOF;
};

struct ReaderCase {
  // Becomes the last part of the test's name, so it must be unique in the table and free of blanks
  // and punctuation.
  const char* name;
  const char* input;
  std::vector<Read> reads;
  // GoogleTest finds this by argument lookup and prints the case by its name instead of dumping
  // the bytes of the struct.
  friend void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }
};

constexpr auto kOk = ReadStatus::kOk;
constexpr auto kNone = ReadStatus::kNoNumber;
constexpr auto kRange = ReadStatus::kOutOfRange;
constexpr auto kEnd = ReadStatus::kEndOfInput;

class ReaderTest : public ::testing::TestWithParam<ReaderCase> {};

// One reader serves the whole list. For "1.5\n8\n" the first whole read takes 1 and stops at the
// point, the second finds no number and leaves the point there, the real read takes ".5" as 0.5,
// and the last read passes the line end to reach 8.
TEST_P(ReaderTest, Reads) {
  const ReaderCase& c = GetParam();
  // Declared before the input and the reader, so it is destroyed after them and the raw pointer
  // they work through stays valid.
  auto in = fileWith(c.input);
  InputStream input(in.get());
  AnswerReader reader(input);
  for (std::size_t i = 0; i < c.reads.size(); ++i) {
    const Read& want = c.reads[i];
    SCOPED_TRACE("read " + std::to_string(i));
    if (want.kind == 's') {
      // Nothing is returned to compare: whether the right amount was dropped shows in the read
      // that follows.
      reader.skipLine();
      continue;
    }
    // The two reads return different Answer types, so their results are brought into common
    // variables. A double holds any int exactly, which keeps the comparison below strict for whole
    // numbers too.
    ReadStatus status;
    double value;
    int next;
    if (want.kind == 'i') {
      const auto got = reader.readInt();
      status = got.status, value = got.value, next = got.next;
    } else {
      const auto got = reader.readReal();
      status = got.status, value = got.value, next = got.next;
    }
    EXPECT_EQ(status, want.status);
    EXPECT_EQ(value, want.value);  // exact: the nearest double or nothing
    // Zero and minus zero compare equal, so the sign needs its own check: "-0" and the
    // underflowing "-0.0001e-400" must both keep their minus.
    EXPECT_EQ(std::signbit(value), std::signbit(want.value));
    EXPECT_EQ(next, want.next);
  }
}

// The reads after a stop matter as much as the values. In "1,5.2" the comma is used up as the
// separator, so 1.5 ends at the point and ".2" is a number of its own; in "1,5,2" the second comma
// cannot begin a number and blocks reading until the line is skipped.
INSTANTIATE_TEST_SUITE_P(
    Grammar, ReaderTest,
    ::testing::Values(
        ReaderCase{"SixAnswersOnOneLine",
                   "2 1 8 0 0.25 3\n",
                   {{'r', kOk, 2, ' '},
                    {'i', kOk, 1, ' '},
                    {'i', kOk, 8, ' '},
                    {'i', kOk, 0, ' '},
                    {'r', kOk, 0.25, ' '},
                    {'i', kOk, 3, '\n'},
                    {'i', kEnd}}},
        ReaderCase{"WhiteSpaceOfEveryKind", " \t\r\n\v\f7\r\n", {{'i', kOk, 7, '\r'}, {'r', kEnd}}},
        ReaderCase{"DecimalCommaBetweenDigits",
                   "0,25 1,5e1 -2,125\n",
                   {{'r', kOk, 0.25, ' '}, {'r', kOk, 15, ' '}, {'r', kOk, -2.125, '\n'}}},
        ReaderCase{"CommaNotBetweenDigitsStays",
                   "3, ,5",
                   {{'r', kOk, 3, ','}, {'r', kNone, 0, ','}, {'s'}, {'r', kEnd}}},
        ReaderCase{"SecondSeparatorStays",
                   "1,5,2\n1.5,2\n1,5.2",
                   {{'r', kOk, 1.5, ','},
                    {'r', kNone, 0, ','},
                    {'s'},
                    {'r', kOk, 1.5, ','},
                    {'r', kNone, 0, ','},
                    {'s'},
                    {'r', kOk, 1.5, '.'},
                    {'r', kOk, 0.2, EOF}}},
        ReaderCase{"CommaEndsWholeNumber", "2,5", {{'i', kOk, 2, ','}, {'i', kNone, 0, ','}}},
        ReaderCase{
            "PointLeftByWholeReadIsTakenByRealRead",
            "1.5\n8\n",
            {{'i', kOk, 1, '.'}, {'i', kNone, 0, '.'}, {'r', kOk, 0.5, '\n'}, {'i', kOk, 8, '\n'}}},
        ReaderCase{"Exponents",
                   "1e2 2E-1 -7.25e+1 .5e1 5.",
                   {{'r', kOk, 100, ' '},
                    {'r', kOk, 0.2, ' '},
                    {'r', kOk, -72.5, ' '},
                    {'r', kOk, 5, ' '},
                    {'r', kOk, 5, EOF}}},
        ReaderCase{"ExponentWithoutDigitsStays",
                   "3e x 4e+",
                   {{'r', kOk, 3, 'e'}, {'r', kNone, 0, 'e'}, {'s'}, {'r', kEnd}}},
        ReaderCase{"ExponentLetterEndsWholeNumber", "3e2", {{'i', kOk, 3, 'e'}}},
        ReaderCase{"SignsAndLonePieces",
                   "+5 -0 - 5",
                   {{'i', kOk, 5, ' '}, {'r', kOk, -0.0, ' '}, {'i', kNone, 0, '-'}}},
        ReaderCase{"LonePointIsNoNumber", ". 5", {{'r', kNone, 0, '.'}, {'i', kNone, 0, '.'}}},
        ReaderCase{
            "NoInfinityNanOrHex", "inf nan 0x10", {{'r', kNone, 0, 'i'}, {'s'}, {'r', kEnd}}},
        ReaderCase{"HexStopsAfterTheZero", "0x10", {{'r', kOk, 0, 'x'}}},
        ReaderCase{"IntRange",
                   "2147483647 2147483648 -2147483648 -2147483649 99999999999999999999999",
                   {{'i', kOk, 2147483647, ' '},
                    {'i', kRange, 2147483647, ' '},  // the nearest int
                    {'i', kOk, -2147483648.0, ' '},
                    {'i', kRange, -2147483648.0, ' '},
                    {'i', kRange, 2147483647, EOF}}},
        ReaderCase{"RealBeyondDoubleRange",
                   "1e999 -1e999 1e-999 -0.0001e-400 123456789e99999999999999999999",
                   {{'r', kOk, kInf, ' '},
                    {'r', kOk, -kInf, ' '},
                    {'r', kOk, 0, ' '},
                    {'r', kOk, -0.0, ' '},
                    {'r', kOk, kInf, EOF}}},
        ReaderCase{"NearestDouble",
                   "0.1 2.9936585 0.0001 1e-310",
                   {{'r', kOk, 0.1, ' '},
                    {'r', kOk, 2.9936585, ' '},
                    {'r', kOk, 0.0001, ' '},
                    {'r', kOk, 1e-310, EOF}}},
        ReaderCase{
            "EndOfInput", "5", {{'i', kOk, 5, EOF}, {'i', kEnd}, {'r', kEnd}, {'s'}, {'i', kEnd}}},
        ReaderCase{"EmptyInput", "", {{'r', kEnd}, {'i', kEnd}}},
        ReaderCase{"SkipLineDropsAnswersTypedAhead",
                   "abc 1 2\n3\n",
                   {{'i', kNone, 0, 'a'}, {'s'}, {'i', kOk, 3, '\n'}, {'s'}, {'i', kEnd}}},
        ReaderCase{
            "LongRunOfDigits",
            "0.000000000000000000000000000000000000000000000000000000000000000000000000000001",
            {{'r', kOk, 1e-78, EOF}}}),
    [](const auto& info) { return info.param.name; });

// Numbers up to kMaxAnswerLength characters are read as usual; one character more is
// refused without being consumed, and skipping the line drops it however long it is.
TEST(ReaderLength, LongestAnswer) {
  const std::string ones(kMaxAnswerLength, '1');
  // Three short of the limit, so that "0." before and "1" after give exactly kMaxAnswerLength
  // characters. A sign or one more digit then makes it one too many.
  const std::string zeros(kMaxAnswerLength - 3, '0');
  struct Case {
    std::string input;
    char kind;
    ReadStatus status;
  };
  const Case cases[] = {
      {ones, 'i', ReadStatus::kOutOfRange},
      {"1" + ones, 'i', ReadStatus::kTooLong},
      {"+" + ones, 'i', ReadStatus::kTooLong},
      {"0." + zeros + "1", 'r', ReadStatus::kOk},
      {"-0." + zeros + "1", 'r', ReadStatus::kTooLong},
      {"0." + zeros + "01", 'r', ReadStatus::kTooLong},
      {"0." + zeros + "e1", 'r', ReadStatus::kTooLong},  // the exponent counts too
      {"1" + zeros + "e", 'r', ReadStatus::kOk},         // a bare e is not part of it
      {std::string(5'000'000, '7'), 'i', ReadStatus::kTooLong},
      {std::string(5'000'000, '7'), 'r', ReadStatus::kTooLong},
  };
  for (const Case& c : cases) {
    // Some inputs are millions of characters long, so a failure shows the first eight and the
    // length.
    SCOPED_TRACE(c.input.substr(0, 8) + "... of " + std::to_string(c.input.size()));
    // The x guards the skip: if skipLine stopped early, the next read would meet leftover digits
    // or the x instead of 42.
    auto in = fileWith(c.input + " x\n42\n");
    InputStream input(in.get());
    AnswerReader reader(input);
    const ReadStatus status = c.kind == 'i' ? reader.readInt().status : reader.readReal().status;
    EXPECT_EQ(status, c.status);
    reader.skipLine();
    const Answer<int> next = reader.readInt();
    EXPECT_EQ(next.status, ReadStatus::kOk);
    EXPECT_EQ(next.value, 42);
  }
}

TEST(ReaderLength, TooLongLeavesTheNumberForSkipLine) {
  auto in = fileWith(std::string(kMaxAnswerLength + 1, '9') + "\n5");
  InputStream input(in.get());
  AnswerReader reader(input);
  // The refused number is still waiting, its first digit next, so reading again without skipping
  // the line would meet the same digits.
  const Answer<double> answer = reader.readReal();
  EXPECT_EQ(answer.status, ReadStatus::kTooLong);
  EXPECT_EQ(answer.next, '9');
  EXPECT_EQ(answer.value, 0);
}

// After a number, what the rest of its line holds: nothing, answers typed ahead, or a word that
// makes the number something other than an answer.
TEST(ReaderRestOfLine, Kinds) {
  constexpr auto kNothing = LineRest::kNothing, kNumbers = LineRest::kNumbers,
                 kWord = LineRest::kWord;
  const std::string blanks(1'000'000, ' ');
  struct Case {
    std::string input;  // a number, then the rest
    LineRest rest;
  };
  // A piece between blanks has to be a number to its end: "1e2" is one, while "12abc" and "8:00"
  // begin as numbers and still count as words. One word outweighs the numbers before it.
  const Case cases[] = {
      {"1.5 таблетки", kWord},
      {"2 месяца\n", kWord},
      {"30\tдней", kWord},
      {"2 1 8 0 0,25 30\n", kNumbers},
      {"2 1 8 0 0.25 30 дней\n", kWord},  // however far along the line
      {"2 1e2 -3 +4 .5\r\n", kNumbers},
      {"2 12abc", kWord},
      {"2 8:00", kWord},
      {"1 ,5", kWord},  // no number begins with a comma
      {"1 e5", kWord},
      {"2\nслово", kNothing},  // a word on the next line is the next line's
      {"2 \t \r\n3", kNothing},
      {"2\r5", kNothing},  // a carriage return ends a line too
      {"2", kNothing},
      {"2 " + blanks + "дней\n", kWord},
      {"2 " + blanks + "\n", kNothing},
      {"2 " + std::string(kMaxLookAhead + 1, '1') + " дней", kNumbers},  // looks no further
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 40));
    // The same text goes through a reader on a file and a reader on a string, and both must judge
    // it alike.
    for (const bool fromText : {false, true}) {
      auto in = fileWith(c.input);
      InputStream input(in.get());
      AnswerReader fromFile(input);
      AnswerReader fromString(c.input);
      AnswerReader& reader = fromText ? fromString : fromFile;
      // The rest of the line is judged from where the number ended, so a failed read here would
      // make the next check meaningless.
      ASSERT_EQ(reader.readReal().status, ReadStatus::kOk);
      EXPECT_EQ(reader.restOfLine(), c.rest);
    }
  }
}

// What restOfLine looked at stays for the reads after it, a long run of blanks included.
TEST(ReaderRestOfLine, AnswersTypedAheadStay) {
  auto in = fileWith("2 1" + std::string(100'000, ' ') + "\t8 0,25\n3\n");
  InputStream input(in.get());
  AnswerReader reader(input);
  EXPECT_EQ(reader.readReal().value, 2);
  EXPECT_EQ(reader.restOfLine(), LineRest::kNumbers);
  EXPECT_EQ(reader.readInt().value, 1);
  // The answer here lies behind 100,000 blanks and a tab, and the 8 found there must still be
  // readable afterwards.
  EXPECT_EQ(reader.restOfLine(), LineRest::kNumbers);
  EXPECT_EQ(reader.readInt().value, 8);
  EXPECT_EQ(reader.readReal().value, 0.25);
  EXPECT_EQ(reader.restOfLine(), LineRest::kNothing);
  // The line end must still be unread at this point. Had restOfLine consumed it, this skip would
  // drop the line holding 3.
  reader.skipLine();
  const Answer<int> last = reader.readInt();
  EXPECT_EQ(last.value, 3);
  EXPECT_EQ(last.next, '\n');
}

#if defined(__GLIBC__)
// A program that sends an answer and its line end and then waits for the next question gets
// it: nothing past the line's end is read.
TEST(ReaderRestOfLine, ReadsNothingPastTheLineEnd) {
  for (const std::string_view sent : {"2\r", "2\n", "2 3\n"}) {
    struct Source {
      std::string_view text;
      bool readPast = false;
    } source{sent};
    // The callbacks left null get the C library's defaults; closing the stream does not touch the
    // source, which lives on the stack.
    cookie_io_functions_t calls{};
    // A C callback cannot carry captures, so the source arrives through the cookie pointer.
    calls.read = [](void* cookie, char* buffer, std::size_t size) -> ssize_t {
      auto* from = static_cast<Source*>(cookie);
      if (from->text.empty()) {
        from->readPast = true;  // a person would still be reading the question here
        // Zero means end of file to the C library, so a reader that asks too much fails the check
        // below instead of hanging.
        return 0;
      }
      const std::size_t n = std::min(size, from->text.size());
      std::copy_n(from->text.begin(), n, buffer);
      from->text.remove_prefix(n);
      return static_cast<ssize_t>(n);
    };
    std::FILE* in = fopencookie(&source, "r", calls);
    ASSERT_NE(in, nullptr);
    // Without a buffer the C library does not fetch ahead on its own account, so requests reaching
    // the source come from the reader's needs. This has to come before the first read.
    std::setvbuf(in, nullptr, _IONBF, 0);
    InputStream input(in);
    AnswerReader reader(input);
    EXPECT_EQ(reader.readReal().value, 2);
    // The result is not needed here, only whether looking for it asks the source for more. For
    // "2\r" that means not checking whether a line feed follows.
    reader.restOfLine();
    EXPECT_FALSE(source.readPast) << sent;
    std::fclose(in);
  }
}
#endif

}  // namespace
}  // namespace taper
