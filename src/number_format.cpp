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

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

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

char* writeUnsigned(char* out, std::uint64_t n) {
  const int count = digitCount(n);
  writeDigitsBackward(out + count, n, count);
  return out + count;
}

// Below these magnitudes value · 10^Decimals stays under 2^64, so the digits come from one
// integer. Up to six decimals that covers 10^13, beyond anything a report shows.
template <int Decimals>
char* writeFixedDigits(char* out, double value) {
  constexpr std::uint64_t kScale = kPowersOfTen[Decimals];
  constexpr double kLimit = Decimals <= 6 ? 1e13 : 1e10;
  // Step 1: special values and the huge, which the platform prints correctly rounded.
  const double magnitude = std::fabs(value);
  if (!(magnitude < kLimit)) {
    const int len = std::snprintf(out, kMaxNumberLength + 1, "%.*f", Decimals, value);
    return out + (len > 0 ? len : 0);
  }
  if (std::signbit(value)) *out++ = '-';

  // Step 2: scale in extended precision; the product is rounded to 64 bits of significand.
  const long double scaled = static_cast<long double>(magnitude) * kScale;

  // Step 3: round to an integer, ties to even. The fraction is exact: it only drops the
  // integer part's bits.
  std::uint64_t n = truncateExtended(scaled);
  const long double fraction = scaled - static_cast<long double>(n);
  const bool roundUp = (fraction > 0.5L) | ((fraction == 0.5L) & ((n & 1) != 0));
  n += roundUp;  // a carry such as 9.9999995 -> 10.000000 falls out of the integer

  // Step 4: the integer part, the point and the decimals.
  out = writeUnsigned(out, n / kScale);
  if constexpr (Decimals > 0) {
    *out++ = '.';
    writeDigitsBackward(out + Decimals, n % kScale, Decimals);
    out += Decimals;
  }
  return out;
}

}  // namespace

char* writeFixed(char* out, double value, int decimals) {
  switch (decimals) {
    case 6:
      return writeFixedDigits<6>(out, value);
    case 1:
      return writeFixedDigits<1>(out, value);
    case 0:
      return writeFixedDigits<0>(out, value);
    case 2:
      return writeFixedDigits<2>(out, value);
    case 3:
      return writeFixedDigits<3>(out, value);
    case 4:
      return writeFixedDigits<4>(out, value);
    case 5:
      return writeFixedDigits<5>(out, value);
    case 7:
      return writeFixedDigits<7>(out, value);
    case 8:
      return writeFixedDigits<8>(out, value);
    case 9:
      return writeFixedDigits<9>(out, value);
  }
  assert(false && "decimals outside 0 ... 9");
  return out;
}

char* writeInt(char* out, long long value) {
  if (value < 0) *out++ = '-';
  // Negate in unsigned arithmetic so that the smallest value needs no special case.
  const auto magnitude = value < 0 ? 0 - static_cast<unsigned long long>(value)
                                   : static_cast<unsigned long long>(value);
  return writeUnsigned(out, magnitude);
}

void appendFixed(std::string& out, double value, int decimals) {
  char buf[kMaxNumberLength + 1];
  out.append(buf, writeFixed(buf, value, decimals));
}

void appendInt(std::string& out, long long value) {
  char buf[kMaxNumberLength + 1];
  out.append(buf, writeInt(buf, value));
}

}  // namespace taper
