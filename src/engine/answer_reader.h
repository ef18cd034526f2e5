// Reads the numbers a person types, one answer at a time, with a fixed grammar
// that does not depend on the C library or the locale.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace taper {

/// How a read went.
enum class ReadStatus {
  kOk,          ///< a number was read
  kNoNumber,    ///< nothing at the read position can begin a number; nothing consumed
  kOutOfRange,  ///< a whole number beyond the int range; consumed, and the nearest int kept
  kEndOfInput,  ///< the input ended before any number
  kTooLong,     ///< a number longer than kMaxAnswerLength; nothing consumed
};

/// The most characters one number may take. Far more than anyone types, and the bound on
/// what the reader holds in memory, whatever arrives on the input.
inline constexpr std::size_t kMaxAnswerLength = 400;

/// How far restOfLine looks along a line: far more than all the answers one line may hold.
inline constexpr std::size_t kMaxLookAhead = 8 * (kMaxAnswerLength + 1);

/// True for what separates answers: blank, tab, line feed, vertical tab, form feed,
/// carriage return.
constexpr bool isWhiteSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

template <typename T>
struct Answer {
  ReadStatus status = ReadStatus::kNoNumber;
  T value = 0;
  /// The character right after the number (or EOF): the read leaves it in the input.
  int next = EOF;
  /// A real number that ends in its point ("1."), as where a blank split "1. 5".
  bool endsInPoint = false;
};

/// What a line holds after an answer.
enum class LineRest {
  kNothing,  ///< blanks at most, to the line's end (a line feed, a carriage return, the end)
  kNumbers,  ///< numbers alone: answers typed ahead
  kWord,     ///< something no number is, or begins with: "таблетки", "8:00", ",5"
};

/// Where answers come from: a byte at a time, as a person types them.
class ByteSource {
 public:
  /// The next byte (0 ... 255), or EOF once the input has ended.
  virtual int next() = 0;

 protected:
  ~ByteSource() = default;
};

/// Reads answers from a byte stream. Each read first skips white space; a read stops at
/// the first character that cannot continue its number and leaves it for the next read,
/// so answers typed ahead on one line answer later questions.
class AnswerReader {
 public:
  /// Reads from `in`, which must outlive the reader.
  explicit AnswerReader(ByteSource& in) : in_(&in) {}
  /// Reads from `text` alone, as from a stream that ends after it.
  explicit AnswerReader(std::string_view text) : lookahead_(text), ended_(true) {}

  /// An optional sign and decimal digits.
  Answer<int> readInt();
  /// An optional sign, digits with at most one point (at least one digit), and an optional
  /// exponent (e or E, optional sign, digits). A comma between two digits stands for the
  /// point, as Russian writes fractions. The nearest double; ±infinity beyond the double
  /// range.
  Answer<double> readReal();
  /// What the rest of the line after the read position holds: nothing, numbers alone
  /// (answers typed ahead), or a word ("1.5 таблетки", "30 дней"). Looks no further than
  /// kMaxLookAhead characters that are not blanks, and reads no further than the line's end.
  LineRest restOfLine();
  /// Drops everything up to and including the next line feed.
  void skipLine();

 private:
  /// The next character from `in_`, or EOF once it has ended.
  int next();
  /// The character `ahead` places past the read position, or EOF.
  int peek(std::size_t ahead = 0);
  void skipWhiteSpace();
  /// The length of the number at the read position, after white space, as the grammar of
  /// a whole (`real` false) or a real number has it; 0 where no number begins.
  std::size_t scanNumber(bool real);
  /// Reads a whole or a real number: the scan, then the standard library's conversion.
  template <typename T>
  Answer<T> read();
  /// Takes `count` characters off the read position.
  std::string take(std::size_t count);
  /// Counts the digits starting `from` characters ahead, looking no further than one
  /// character past kMaxAnswerLength.
  std::size_t countDigits(std::size_t from);

  ByteSource* in_ = nullptr;
  std::string lookahead_;  // characters read from `in_` but not yet consumed
  bool ended_ = false;
};

}  // namespace taper
