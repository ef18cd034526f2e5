#include "number_format.h"

#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "plan_arithmetic.h"

namespace taper {

namespace {

// Writes exactly `count` digits of `n` (the low ones, zero-padded), back to front.
void writeDigitsBackwardCounted(char* end, std::uint64_t n, int count) {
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

// A non-negative integer of up to 1152 bits, enough for any double times 10^9: the exact
// digits of the values too large for one 64-bit integer.
class BigInteger {
 public:
  explicit BigInteger(std::uint64_t value) {
    limbs_[0] = static_cast<std::uint32_t>(value);
    limbs_[1] = static_cast<std::uint32_t>(value >> 32);
    size_ = limbs_[1] != 0 ? 2 : 1;
  }

  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t p = static_cast<std::uint64_t>(limbs_[i]) * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(p);
      carry = p >> 32;
    }
    if (carry != 0) limbs_[size_++] = static_cast<std::uint32_t>(carry);
  }

  void shiftLeft(int bits) {
    const int whole = bits / 32, part = bits % 32;
    assert(size_ + whole + 1 <= kLimbs);
    for (int i = size_ - 1; i >= 0; --i) {
      const std::uint64_t moved = static_cast<std::uint64_t>(limbs_[i]) << part;
      limbs_[i + whole + 1] |= static_cast<std::uint32_t>(moved >> 32);
      limbs_[i + whole] = static_cast<std::uint32_t>(moved);
    }
    for (int i = 0; i < whole; ++i) limbs_[i] = 0;
    size_ += whole + 1;
    trim();
  }

  /// Divides by 2^bits (1 ... 31), rounding to nearest, ties to even.
  void shiftRightRounded(int bits) {
    assert(bits > 0 && bits < 32);
    const std::uint32_t rest = limbs_[0] & ((1u << bits) - 1);
    const std::uint32_t half = 1u << (bits - 1);
    for (int i = 0; i < size_; ++i) {
      const std::uint32_t next = i + 1 < size_ ? limbs_[i + 1] : 0;
      limbs_[i] = (limbs_[i] >> bits) | (next << (32 - bits));
    }
    trim();
    if (rest > half || (rest == half && (limbs_[0] & 1) != 0)) addOne();
  }

  /// Divides by `divisor` and returns the remainder.
  std::uint32_t divide(std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (int i = size_ - 1; i >= 0; --i) {
      const std::uint64_t part = (remainder << 32) | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(part / divisor);
      remainder = part % divisor;
    }
    trim();
    return static_cast<std::uint32_t>(remainder);
  }

  bool isZero() const { return size_ == 1 && limbs_[0] == 0; }

 private:
  static constexpr int kLimbs = 36;

  void trim() {
    while (size_ > 1 && limbs_[size_ - 1] == 0) --size_;
  }
  void addOne() {
    for (int i = 0; i < size_; ++i) {
      if (++limbs_[i] != 0) return;
    }
    limbs_[size_++] = 1;
  }

  std::array<std::uint32_t, kLimbs> limbs_{};
  int size_ = 1;
};

}  // namespace

namespace number_detail {

char* writeLongUnsigned(char* out, std::uint64_t n) {
  const int count = digitCount(n);
  writeDigitsBackwardCounted(out + count, n, count);
  return out + count;
}

char* writeFixedLarge(char* out, double value, int decimals) {
  if (std::signbit(value)) *out++ = '-';
  if (!std::isfinite(value)) {
    std::memcpy(out, std::isnan(value) ? "nan" : "inf", 3);
    return out + 3;
  }
  // value = sig · 2^(exp - 63) exactly.
  const Extended exact = toExtended(value);
  const int exponent = exact.exp - 63;

  BigInteger n(exact.sig);
  n.multiply(static_cast<std::uint32_t>(number_detail::kPowersOfTen[decimals]));
  if (exponent > 0) n.shiftLeft(exponent);
  // Only values from 10^10 on come here, so at most 30 shifts take bits below the point.
  if (exponent < 0) {
    assert(exponent > -32);
    n.shiftRightRounded(-exponent);
  }

  // Nine digits at a time, back to front.
  char digits[kMaxNumberLength + 16];
  char* end = digits + sizeof digits;
  char* start = end;
  do {
    const std::uint32_t group = n.divide(1000000000);
    start -= 9;
    writeDigitsBackwardCounted(start + 9, group, 9);
  } while (!n.isZero());
  while (start < end - decimals - 1 && *start == '0') ++start;

  const std::size_t integerDigits = static_cast<std::size_t>(end - start - decimals);
  std::memcpy(out, start, integerDigits);
  out += integerDigits;
  if (decimals > 0) {
    *out++ = '.';
    std::memcpy(out, end - decimals, static_cast<std::size_t>(decimals));
    out += decimals;
  }
  return out;
}

}  // namespace number_detail

char* writeInt(char* out, long long value) {
  if (value < 0) *out++ = '-';
  // Negate in unsigned arithmetic so that the smallest value needs no special case.
  const auto magnitude = value < 0 ? 0 - static_cast<unsigned long long>(value)
                                   : static_cast<unsigned long long>(value);
  return number_detail::writeUnsigned(out, magnitude);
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
