#include "number_format.h"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "extended.h"

namespace taper {

namespace {

constexpr std::uint64_t kPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                          100000, 1000000, 10000000, 100000000, 1000000000};

// Writes exactly `Count` digits of `n` (the low ones, zero-padded), back to front;
// unrolled, as the decimals of every dose go through it.
template <int Count>
void writeDigitsBackward(char* end, std::uint32_t n) {
  if constexpr (Count >= 2) {
    std::memcpy(end - 2, kDigitPairs + 2 * (n % 100), 2);
    writeDigitsBackward<Count - 2>(end - 2, n / 100);
  } else if constexpr (Count == 1) {
    end[-1] = static_cast<char>('0' + n % 10);
  }
}

// Writes exactly `count` digits of `n` (the low ones, zero-padded), back to front.
void writeDigitsBackward(char* end, std::uint64_t n, int count) {
  while (count >= 2) {
    std::memcpy(end - 2, kDigitPairs + 2 * (n % 100), 2);
    n /= 100;
    end -= 2;
    count -= 2;
  }
  if (count == 1) end[-1] = static_cast<char>('0' + n % 10);
}

int digitCount(std::uint64_t n) {
  int count = 1;
  while (n >= 10) {
    n /= 10;
    ++count;
  }
  return count;
}

inline char* writeUnsigned(char* out, std::uint64_t n) {
  // Doses and counts are mostly below 100.
  if (n < 10) {
    *out = static_cast<char>('0' + n);
    return out + 1;
  }
  if (n < 100) return writeTwoDigits(out, static_cast<int>(n));
  const int count = digitCount(n);
  writeDigitsBackward(out + count, n, count);
  return out + count;
}

// `scaled` rounded to an integer, ties to even, for 0 <= scaled < 2^64.
std::uint64_t roundToEven(long double scaled) {
  // From 2^63 on, the 64-bit significand holds no fraction: the value is its own integer.
  if (scaled >= 0x1p63L) return static_cast<std::uint64_t>(scaled);
  // The program keeps the default rounding mode: to nearest, ties to even.
  return static_cast<std::uint64_t>(std::llrint(scaled));
}

// Special values and magnitudes whose digits do not fit one integer: the platform's
// correctly rounded formatting.
char* writeFixedLarge(char* out, double value, int decimals) {
  const int len = std::snprintf(out, kMaxNumberLength + 1, "%.*f", decimals, value);
  return out + (len > 0 ? len : 0);
}

}  // namespace

// Below these magnitudes value · 10^Decimals stays under 10^19 < 2^64, so the digits come
// from one integer. Up to six decimals that covers 10^13, beyond anything a report shows.
template <int Decimals>
char* writeFixed(char* out, double value) {
  constexpr std::uint64_t kScale = kPowersOfTen[Decimals];
  constexpr double kLimit = Decimals <= 6 ? 1e13 : 1e10;
  // Special values and the huge, which the platform prints correctly rounded.
  const double magnitude = std::fabs(value);
  if (!(magnitude < kLimit)) return writeFixedLarge(out, value, Decimals);
  if (std::signbit(value)) *out++ = '-';

  // value · 10^Decimals rounded to the 64-bit significand, then to an integer.
  const std::uint64_t n = roundToEven(static_cast<long double>(magnitude) * kScale);
  out = writeUnsigned(out, n / kScale);
  if constexpr (Decimals > 0) {
    *out++ = '.';
    // The decimals fit 32 bits, whose arithmetic is the cheaper.
    writeDigitsBackward<Decimals>(out + Decimals, static_cast<std::uint32_t>(n % kScale));
    out += Decimals;
  }
  return out;
}

template char* writeFixed<1>(char* out, double value);
template char* writeFixed<6>(char* out, double value);

char* writeInt(char* out, long long value) {
  if (value < 0) *out++ = '-';
  // Negate in unsigned arithmetic so that the smallest value needs no special case.
  const auto magnitude = value < 0 ? 0 - static_cast<unsigned long long>(value)
                                   : static_cast<unsigned long long>(value);
  return writeUnsigned(out, magnitude);
}

void appendFixed(std::string& out, double value, int decimals) {
  using Writer = char* (*)(char*, double);
  static constexpr Writer kWriters[] = {writeFixed<0>, writeFixed<1>, writeFixed<2>, writeFixed<3>,
                                        writeFixed<4>, writeFixed<5>, writeFixed<6>, writeFixed<7>,
                                        writeFixed<8>, writeFixed<9>};
  assert(decimals >= 0 && decimals <= 9);
  char buf[kMaxNumberLength + 1];
  out.append(buf, kWriters[decimals](buf, value));
}

void appendInt(std::string& out, long long value) {
  char buf[kMaxNumberLength + 1];
  out.append(buf, writeInt(buf, value));
}

}  // namespace taper
