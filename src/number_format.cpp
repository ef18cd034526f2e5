#include "number_format.h"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace taper {

namespace {

constexpr std::uint64_t kPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                          100000, 1000000, 10000000, 100000000, 1000000000};

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes exactly `count` digits of `n` (the low ones, zero-padded), back to front.
template <typename Unsigned>
void writeDigitsBackward(char* end, Unsigned n, int count) {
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
  // Doses and counts are mostly below 100.
  if (n < 10) {
    *out = static_cast<char>('0' + n);
    return out + 1;
  }
  if (n < 100) {
    std::memcpy(out, kDigitPairs + 2 * n, 2);
    return out + 2;
  }
  const int count = digitCount(n);
  writeDigitsBackward(out + count, n, count);
  return out + count;
}

__extension__ typedef unsigned __int128 Uint128;

// Rounds `value` · 2^-shift to an integer, ties to even; `shift` in 1 ... 127.
inline Uint128 roundShiftRight(Uint128 value, int shift) {
  const Uint128 quotient = value >> shift;
  const Uint128 rest = value & ((Uint128{1} << shift) - 1);
  const Uint128 half = Uint128{1} << (shift - 1);
  const bool roundUp = rest > half || (rest == half && (quotient & 1) != 0);
  return quotient + roundUp;
}

int bitLength(Uint128 n) {
  const auto high = static_cast<std::uint64_t>(n >> 64);
  const auto low = static_cast<std::uint64_t>(n);
  if (high != 0) return 128 - __builtin_clzll(high);
  return low != 0 ? 64 - __builtin_clzll(low) : 0;
}

// magnitude · scale rounded to 64 significant bits, ties to even (the 80-bit extended
// product), then to an integer, ties to even. Exact, in integers.
// Precondition: 0 <= magnitude and magnitude · scale < 10^19.
inline std::uint64_t scaleAndRound(double magnitude, std::uint64_t scale) {
  assert(magnitude >= 0 && magnitude * static_cast<double>(scale) < 1e19);
  // Step 1: decode. magnitude = significand · 2^exponent.
  std::uint64_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int biased = static_cast<int>(bits >> 52);
  std::uint64_t significand = bits & ((std::uint64_t{1} << 52) - 1);
  int exponent = -1074;
  if (biased != 0) {
    significand |= std::uint64_t{1} << 52;
    exponent = biased - 1075;
  }
  // Step 2: the exact product, then rounded to 64 significant bits.
  Uint128 product = Uint128{significand} * scale;
  const int excess = bitLength(product) - 64;
  if (excess > 0) {
    product = roundShiftRight(product, excess);  // a carry to 2^64 is still exact
    exponent += excess;
  }
  // Step 3: to an integer, ties to even.
  if (exponent >= 0) return static_cast<std::uint64_t>(product << exponent);
  if (exponent < -66) return 0;  // below 2^65 · 2^-67 = 1/4
  return static_cast<std::uint64_t>(roundShiftRight(product, -exponent));
}

// Special values and magnitudes whose digits do not fit one integer: the platform's
// correctly rounded formatting.
char* writeFixedLarge(char* out, double value, int decimals) {
  const int len = std::snprintf(out, kMaxNumberLength + 1, "%.*f", decimals, value);
  return out + (len > 0 ? len : 0);
}

// Below these magnitudes value · 10^Decimals stays under 10^19 < 2^64, so the digits come
// from one integer. Up to six decimals that covers 10^13, beyond anything a report shows.
template <int Decimals>
char* writeFixedDigits(char* out, double value) {
  constexpr std::uint64_t kScale = kPowersOfTen[Decimals];
  constexpr double kLimit = Decimals <= 6 ? 1e13 : 1e10;
  // Special values and the huge, which the platform prints correctly rounded.
  const double magnitude = std::fabs(value);
  if (!(magnitude < kLimit)) return writeFixedLarge(out, value, Decimals);
  if (std::signbit(value)) *out++ = '-';

  const std::uint64_t n = scaleAndRound(magnitude, kScale);
  out = writeUnsigned(out, n / kScale);
  if constexpr (Decimals > 0) {
    *out++ = '.';
    // The decimals fit 32 bits, whose arithmetic is the cheaper.
    writeDigitsBackward(out + Decimals, static_cast<std::uint32_t>(n % kScale), Decimals);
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
