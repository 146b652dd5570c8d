// Writing a double as the shortest digit string that lies strictly between the
// midpoints to its neighbours (free-format digit generation over exact big
// integers), the nearest of those when several qualify, the larger on a tie.
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "velmo/types/option.h"

namespace velmo::types {
namespace {

// Just enough of an unsigned big integer for the digit generation.
class BigInt {
 public:
  explicit BigInt(std::uint64_t value = 0) {
    while (value != 0) {
      limbs_.push_back(static_cast<std::uint32_t>(value));
      value >>= 32;
    }
  }

  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t product = static_cast<std::uint64_t>(limb) * factor + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  }

  void multiplyByPowerOfTen(int exponent) {
    for (int i = 0; i < exponent; ++i) multiply(10);
  }

  void shiftLeft(int bits) {
    if (limbs_.empty()) return;
    limbs_.insert(limbs_.begin(), static_cast<std::size_t>(bits / 32), 0);
    const int rest = bits % 32;
    if (rest == 0) return;
    std::uint32_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      const std::uint32_t next = limb >> (32 - rest);
      limb = (limb << rest) | carry;
      carry = next;
    }
    if (carry != 0) limbs_.push_back(carry);
  }

  void add(const BigInt& other) {
    if (limbs_.size() < other.limbs_.size()) limbs_.resize(other.limbs_.size(), 0);
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      const std::uint64_t sum = static_cast<std::uint64_t>(limbs_[i]) +
                                (i < other.limbs_.size() ? other.limbs_[i] : 0) + carry;
      limbs_[i] = static_cast<std::uint32_t>(sum);
      carry = sum >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  }

  // Requires *this >= other.
  void subtract(const BigInt& other) {
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      std::int64_t difference = static_cast<std::int64_t>(limbs_[i]) - borrow -
                                (i < other.limbs_.size() ? other.limbs_[i] : 0);
      borrow = difference < 0 ? 1 : 0;
      if (difference < 0) difference += std::int64_t{1} << 32;
      limbs_[i] = static_cast<std::uint32_t>(difference);
    }
    trim();
  }

  friend int compare(const BigInt& a, const BigInt& b) {
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
    for (std::size_t i = a.limbs_.size(); i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

  friend BigInt sum(BigInt a, const BigInt& b) {
    a.add(b);
    return a;
  }

 private:
  void trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }

  std::vector<std::uint32_t> limbs_;  // least significant first
};

struct Digits {
  std::string digits;
  /// The value is 0.digits x 10^exponent.
  int exponent = 0;
};

// v > 0 and finite.
Digits shortestDigits(double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const int biased = static_cast<int>(bits >> 52);
  const std::uint64_t f = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  const int e = biased == 0 ? -1074 : biased - 1075;
  // At a power of two the neighbour below is nearer than the one above.
  const bool narrowBelow = fraction == 0 && biased > 1;

  // v = r / s; the midpoints to the neighbours lie at (r - mMinus) / s and (r + mPlus) / s.
  BigInt r(f);
  BigInt s(1);
  BigInt mPlus(1);
  BigInt mMinus(1);
  if (e >= 0) {
    r.shiftLeft(e + (narrowBelow ? 2 : 1));
    s = BigInt(narrowBelow ? 4 : 2);
    mPlus.shiftLeft(e + (narrowBelow ? 1 : 0));
    mMinus.shiftLeft(e);
  } else {
    r.shiftLeft(narrowBelow ? 2 : 1);
    s.shiftLeft(-e + (narrowBelow ? 2 : 1));
    if (narrowBelow) mPlus = BigInt(2);
  }

  int k = static_cast<int>(std::ceil(std::log10(v) - 1e-10));
  if (k >= 0) {
    s.multiplyByPowerOfTen(k);
  } else {
    r.multiplyByPowerOfTen(-k);
    mPlus.multiplyByPowerOfTen(-k);
    mMinus.multiplyByPowerOfTen(-k);
  }
  // Make the upper midpoint at most 10^k, and the first digit not zero.
  while (compare(sum(r, mPlus), s) > 0) {
    s.multiply(10);
    ++k;
  }
  for (;;) {
    BigInt high = sum(r, mPlus);
    high.multiply(10);
    if (compare(high, s) > 0) break;
    r.multiply(10);
    mPlus.multiply(10);
    mMinus.multiply(10);
    --k;
  }

  Digits out;
  out.exponent = k;
  for (;;) {
    r.multiply(10);
    mPlus.multiply(10);
    mMinus.multiply(10);
    int digit = 0;
    while (compare(r, s) >= 0) {
      r.subtract(s);
      ++digit;
    }
    const bool lowInside = compare(r, mMinus) < 0;
    const bool highInside = compare(sum(r, mPlus), s) > 0;
    if (!lowInside && !highInside) {
      out.digits += static_cast<char>('0' + digit);
      continue;
    }
    if (lowInside && highInside) {
      BigInt twice = r;
      twice.multiply(2);
      if (compare(twice, s) >= 0) ++digit;
    } else if (highInside) {
      ++digit;
    }
    out.digits += static_cast<char>('0' + digit);
    return out;
  }
}

}  // namespace

std::string Option<double>::toString(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (std::signbit(value)) {
    std::string text = "-";
    text += toString(-value);
    return text;
  }
  if (value == 0) return "0.0";
  const Digits d = shortestDigits(value);
  if (d.exponent >= 0 && d.exponent <= 7) {
    if (d.exponent == 0) return std::string("0.").append(d.digits);
    const auto width = static_cast<std::size_t>(d.exponent);
    std::string whole = d.digits.substr(0, width);
    whole.append(width - whole.size(), '0');
    const std::string rest = d.digits.size() > width ? d.digits.substr(width) : "0";
    return whole + "." + rest;
  }
  const std::string rest = d.digits.size() > 1 ? d.digits.substr(1) : "0";
  return d.digits.substr(0, 1) + "." + rest + "e" + std::to_string(d.exponent - 1);
}

}  // namespace velmo::types
