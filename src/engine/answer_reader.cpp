// The answer grammar: a whole or a real number scanned by hand from a stream or a text,
// converted by the standard library, with the limits a typed answer may reach.
#include "engine/answer_reader.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace taper {
namespace {

bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isSign(int c) { return c == '+' || c == '-'; }
// White space within a line: not a line feed, nor a carriage return, which ends one too.
bool isBlank(int c) { return c != '\n' && c != '\r' && isWhiteSpace(c); }
// What a number may be written with, the decimal comma among it.
bool canBeInNumber(int c) {
  return isDigit(c) || isSign(c) || c == '.' || c == ',' || c == 'e' || c == 'E';
}
bool canBeginNumber(int c) { return isDigit(c) || isSign(c) || c == '.'; }

// from_chars takes a minus but not a plus.
std::string_view withoutPlus(std::string_view text) {
  return !text.empty() && text.front() == '+' ? text.substr(1) : text;
}

// For a real number that from_chars found outside the double range: whether it is
// too large (rather than too small). `text` is a matched number with non-zero digits.
bool isBeyondLargest(std::string_view text) {
  long long order = 0;  // decimal order of the first non-zero digit, before the exponent
  bool seenNonZero = false, afterPoint = false;
  std::size_t i = isSign(text.front()) ? 1 : 0;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    if (text[i] == '.') {
      afterPoint = true;
    } else if (!afterPoint) {
      if (seenNonZero) ++order;
      seenNonZero = seenNonZero || text[i] != '0';
    } else if (!seenNonZero) {
      --order;
      seenNonZero = text[i] != '0';
    }
  }
  long long exponent = 0;  // saturates: only its sign and rough size matter
  bool negativeExponent = false;
  if (i < text.size()) {
    ++i;
    if (isSign(text[i])) negativeExponent = text[i++] == '-';
    for (; i < text.size(); ++i) exponent = std::min(exponent * 10 + (text[i] - '0'), 1LL << 40);
  }
  return order + (negativeExponent ? -exponent : exponent) >= 0;
}

// A matched number's value: the standard library's conversion, without a grammar of its own.
// result_out_of_range, the value untouched, beyond what T holds.
std::errc convert(std::string_view number, int& value) {
  return std::from_chars(number.data(), number.data() + number.size(), value).ec;
}

std::errc convert(std::string_view number, double& value) {
#if defined(__cpp_lib_to_chars)
  return std::from_chars(number.data(), number.data() + number.size(), value).ec;
#else
  // A C++ library without from_chars for double (WebAssembly's libc++): strtod, whose
  // grammar holds every number the scan matched, in the classic locale the program keeps.
  // Beyond the double range it gives what the caller would make of an out-of-range result:
  // infinity, or zero, with the sign typed.
  value = std::strtod(std::string(number).c_str(), nullptr);
  return {};
#endif
}

}  // namespace

int AnswerReader::next() { return in_->next(); }

int AnswerReader::peek(std::size_t ahead) {
  while (lookahead_.size() <= ahead && !ended_) {
    const int c = next();
    if (c == EOF) {
      ended_ = true;
    } else {
      lookahead_.push_back(static_cast<char>(c));
    }
  }
  return ahead < lookahead_.size() ? static_cast<unsigned char>(lookahead_[ahead]) : EOF;
}

std::string AnswerReader::take(std::size_t count) {
  std::string taken = lookahead_.substr(0, count);
  lookahead_.erase(0, count);
  return taken;
}

std::size_t AnswerReader::countDigits(std::size_t from) {
  std::size_t n = 0;
  while (from + n <= kMaxAnswerLength && isDigit(peek(from + n))) ++n;
  return n;
}

void AnswerReader::skipWhiteSpace() {
  // A run at a time: a text read whole may begin with a million blanks.
  while (isWhiteSpace(peek())) {
    const auto end = std::find_if_not(lookahead_.begin(), lookahead_.end(), [](char c) {
      return isWhiteSpace(static_cast<unsigned char>(c));
    });
    lookahead_.erase(lookahead_.begin(), end);
  }
}

void AnswerReader::skipLine() {
  if (const auto newline = lookahead_.find('\n'); newline != std::string::npos) {
    lookahead_.erase(0, newline + 1);
    return;
  }
  lookahead_.clear();
  // Straight from the stream: a line may be longer than any memory should hold.
  while (!ended_) {
    const int c = next();
    if (c == EOF) ended_ = true;
    if (c == '\n') return;
  }
}

std::size_t AnswerReader::scanNumber(bool real) {
  skipWhiteSpace();
  std::size_t length = isSign(peek()) ? 1 : 0;
  const std::size_t integerDigits = countDigits(length);
  length += integerDigits;
  if (!real) return integerDigits == 0 ? 0 : length;
  // A comma is a point only between digits: "2," or ",5" are more likely a list than 2.0, 0.5.
  const int separator = peek(length);
  const bool point =
      separator == '.' || (separator == ',' && integerDigits > 0 && isDigit(peek(length + 1)));
  const std::size_t fractionDigits = point ? countDigits(length + 1) : 0;
  if (integerDigits + fractionDigits == 0) return 0;
  if (point) length += 1 + fractionDigits;
  if (peek(length) == 'e' || peek(length) == 'E') {
    // The exponent belongs to the number only if it has digits; otherwise the letter stays.
    const std::size_t signAt = length + 1;
    const std::size_t digitsAt = signAt + (isSign(peek(signAt)) ? 1 : 0);
    const std::size_t exponentDigits = countDigits(digitsAt);
    if (exponentDigits > 0) length = digitsAt + exponentDigits;
  }
  return length;
}

LineRest AnswerReader::restOfLine() {
  LineRest rest = LineRest::kNothing;
  std::size_t seen = 0;  // characters other than blanks
  bool tokenStart = true;
  for (std::size_t at = 0;; ++at) {
    const int c = peek(at);
    // A carriage return ends the line too: a program that sends "2\r" and waits for the next
    // question must not wait for a line feed that never comes.
    if (c == EOF || c == '\n' || c == '\r') return rest;
    if (isBlank(c)) {
      // A run of blanks kept as one, a run at a time: the line may be a million blanks long,
      // and every later read skips them all the same.
      do {
        const auto run = lookahead_.begin() + static_cast<std::ptrdiff_t>(at) + 1;
        lookahead_.erase(run, std::find_if_not(run, lookahead_.end(), [](char b) {
                           return isBlank(static_cast<unsigned char>(b));
                         }));
      } while (isBlank(peek(at + 1)));
      tokenStart = true;
      continue;
    }
    if (!canBeInNumber(c) || (tokenStart && !canBeginNumber(c))) return LineRest::kWord;
    rest = LineRest::kNumbers;
    tokenStart = false;
    if (++seen > kMaxLookAhead) return rest;
  }
}

template <typename T>
Answer<T> AnswerReader::read() {
  constexpr bool kReal = std::is_floating_point_v<T>;
  Answer<T> answer;
  const std::size_t length = scanNumber(kReal);
  if (length == 0) {
    answer.status = peek() == EOF ? ReadStatus::kEndOfInput : ReadStatus::kNoNumber;
  } else if (length > kMaxAnswerLength) {
    answer.status = ReadStatus::kTooLong;
  } else {
    std::string text = take(length);
    std::replace(text.begin(), text.end(), ',', '.');
    answer.endsInPoint = kReal && text.back() == '.';
    const std::errc error = convert(withoutPlus(text), answer.value);
    answer.status = ReadStatus::kOk;
    if (error == std::errc::result_out_of_range) {
      if constexpr (kReal) {
        // Beyond the double range a typed number rounds to infinity or to zero.
        const double magnitude =
            isBeyondLargest(text) ? std::numeric_limits<double>::infinity() : 0.0;
        answer.value = text.front() == '-' ? -magnitude : magnitude;
      } else {
        answer.status = ReadStatus::kOutOfRange;
        answer.value =
            text.front() == '-' ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
      }
    }
  }
  answer.next = peek();
  return answer;
}

Answer<int> AnswerReader::readInt() { return read<int>(); }

Answer<double> AnswerReader::readReal() { return read<double>(); }

}  // namespace taper
