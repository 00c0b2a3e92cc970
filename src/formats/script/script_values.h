// The pieces of the data line's reading that the reader in order and the
// reader in parts share: the characters, the brackets' rules, and the values'
// fast path. Header-only, as the per-value loop is the hot path.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace pixelvane::script_detail {

// Concats nest one level for each 25 times as many blocks: a few levels
// hold more values than any picture has.
constexpr int kMaxNesting = 8;

// The game hands a command at most this many arguments.
constexpr int kMaxConcatItems = 25;

// The data line's blocks and concats as they open and close, by the rules
// both readers keep: one block or concat for the whole line, at most
// kMaxConcatItems items in a concat, concats nested at most kMaxNesting
// deep, and no empty concat. Each step says whether its bracket may stand
// there; whether a block is open is the caller's to know.
class Nesting {
 public:
  // A block as the next item.
  bool openBlock() { return takeItem(); }

  // A concat as the next item, one level deeper.
  bool openConcat() {
    if (depth_ == kMaxNesting || !takeItem()) return false;
    items_[static_cast<std::size_t>(++depth_)] = 0;
    return true;
  }

  // The concat open now, closed: only when it holds an item.
  bool closeConcat() {
    if (depth_ == 0 || items_[static_cast<std::size_t>(depth_)] == 0) return false;
    --depth_;
    return true;
  }

  // No concat is open: a block or concat closed here ends the line.
  bool outermost() const { return depth_ == 0; }

 private:
  // One more item in the concat open now, or the line's one block or
  // concat; false when there is no room for it.
  bool takeItem() {
    if (depth_ == 0) {
      if (started_) return false;
      started_ = true;
      return true;
    }
    int& items = items_[static_cast<std::size_t>(depth_)];
    if (items == kMaxConcatItems) return false;
    ++items;
    return true;
  }

  bool started_ = false;
  int depth_ = 0;                             // concats open
  std::array<int, kMaxNesting + 1> items_{};  // items so far in each open concat
};

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }
inline bool isSpace(char c) { return isBlank(c) || c == '\r' || c == '\n'; }

// The characters that may follow a value's digits: a blank, the block's
// closing bracket, a line break, and the NUL after the part of the window
// being read.
constexpr std::array<bool, 256> makeValueEnds() {
  std::array<bool, 256> ends{};
  for (const char c : {' ', '\t', ']', '\r', '\n', '\0'})
    ends[static_cast<unsigned char>(c)] = true;
  return ends;
}
constexpr std::array<bool, 256> kValueEnds = makeValueEnds();

constexpr std::string_view kConcat = "(concat";

// The bytes the values' fast path looks at in one go: one bit each in a
// 64-bit mask.
constexpr std::size_t kStretch = 64;

// The most values a stretch holds: one for every two bytes.
constexpr std::size_t kMostStretchValues = kStretch / 2;

// The bytes of a Word from `at`, the first in the lowest bits.
template <typename Word>
inline Word loadWord(const char* at) {
  Word word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, at, sizeof word);
  } else {
    for (std::size_t n = 0; n < sizeof word; ++n) {
      word |= static_cast<Word>(static_cast<unsigned char>(at[n])) << (8 * n);
    }
  }
  return word;
}

constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// The high bit of each byte of `word` that is a decimal digit.
inline std::uint64_t digitBytes(std::uint64_t word) {
  // Each byte's low seven bits plus a constant, which never carries into
  // the next byte: the high bit then says whether the byte reached it.
  const std::uint64_t low = word & ~kHighBits;
  const std::uint64_t atLeast0 = low + 0x50 * kOnes;      // 0x30 + 0x50 = 0x80
  const std::uint64_t atLeastColon = low + 0x46 * kOnes;  // 0x3A + 0x46 = 0x80
  return atLeast0 & ~atLeastColon & ~word & kHighBits;
}

// The place of the lowest bit set in `bits`, which is not 0. Built for the
// plain x86-64 instruction set, std::countr_zero adds a branchless test for
// 0, work in the loop over a stretch's values that this caller never needs.
inline unsigned lowestBit(std::uint64_t bits) {
  return static_cast<unsigned>(__builtin_ctzll(bits));
}

// The high bits of the eight bytes gathered into eight bits, byte 0 lowest.
inline unsigned gatherHighBits(std::uint64_t bits) {
  return static_cast<unsigned>(((bits >> 7) * 0x0102040810204080u) >> 56);
}

// The value whose first digit, `first` ('0' to '9' less '0'), is at `p`:
// with up to two more digits, `p` moved past them. The byte after the
// digits must be readable (a NUL ends a window).
inline unsigned takeDigits(unsigned first, const char*& p) {
  unsigned value = first;
  unsigned digit = static_cast<unsigned char>(p[1]) - '0';
  if (digit <= 9) {
    value = value * 10 + digit;
    digit = static_cast<unsigned char>(p[2]) - '0';
    if (digit <= 9) {
      value = value * 10 + digit;
      p += 3;
    } else {
      p += 2;
    }
  } else {
    p += 1;
  }
  return value;
}

// The values of the kStretch bytes at `p` when they hold nothing but
// digits and spaces, in runs of at most three digits, each value at most
// 255; a run the stretch cuts is left for the next. True when it took
// any; false, with nothing taken, for the value-by-value loop to read
// and to tell any fault. `ensureRoom` is asked, once the stretch is found
// good, for room for kMostStretchValues values at `out`, which it may move;
// false from it leaves the stretch untaken.
//
// Each byte's digit is weighed in eight-byte words at once: a byte's
// value is its digit, plus ten times the digit before it, plus a hundred
// times the one before that where three digits stand together. At the
// last digit of each run that is the run's value; those bytes are then
// picked out one by one.
template <typename EnsureRoom>
inline bool takeStretch(const char*& p, std::uint8_t*& out, EnsureRoom ensureRoom) {
  std::uint64_t digits = 0;
  std::uint64_t others = 0;     // bytes other than digits that are not spaces
  std::uint64_t overBytes = 0;  // bytes where three digits make more than 255
  std::array<std::uint64_t, kStretch / 8> values;
  // The words before the first: the stretch starts at a space or at the
  // first digit of a run, so nothing before it counts.
  std::uint64_t lastDigits = 0;
  std::uint64_t lastMask = 0;
#pragma GCC unroll 8
  for (std::size_t n = 0; n < kStretch / 8; ++n) {
    const auto word = loadWord<std::uint64_t>(p + 8 * n);
    const std::uint64_t digitBits = digitBytes(word);
    const std::uint64_t mask = (digitBits >> 7) * 0xFF;  // 0xFF in each digit's byte
    others |= (word ^ (0x20 * kOnes)) & ~mask;
    digits |= std::uint64_t{gatherHighBits(digitBits)} << (8 * n);
    // A space's low four bits are 0, as a digit of 0 would be.
    const std::uint64_t digit = word & (0x0F * kOnes);
    const std::uint64_t before = (digit << 8) | (lastDigits >> 56);
    const std::uint64_t twoBefore = (digit << 16) | (lastDigits >> 48);
    const std::uint64_t beforeIsDigit = (mask << 8) | (lastMask >> 56);
    // Hundreds only in the third of three digits, so no byte carries.
    const std::uint64_t hundreds = twoBefore & beforeIsDigit & mask;
    const std::uint64_t tensAndOnes = digit + (before << 3) + (before << 1);
    const std::uint64_t over =
        ((hundreds + 0x7D * kOnes) | ((hundreds << 6) & (tensAndOnes + 0x48 * kOnes))) &
        kHighBits;  // hundreds over 2, or 2 and more than 55
    overBytes |= std::uint64_t{gatherHighBits(over)} << (8 * n);
    values[n] = tensAndOnes + (hundreds << 6) + (hundreds << 5) + (hundreds << 2);
    lastDigits = digit;
    lastMask = mask;
  }
  if (others != 0) return false;
  if ((digits & (digits >> 1) & (digits >> 2) & (digits >> 3)) != 0) return false;
  std::uint64_t ends = digits & ~(digits >> 1);
  std::size_t taken = kStretch;
  if ((digits >> 63) != 0) {
    // The last run may go on past the stretch: it starts the next one.
    const std::uint64_t starts = digits & ~(digits << 1);
    taken = 63 - static_cast<std::size_t>(std::countl_zero(starts));
    ends &= (std::uint64_t{1} << taken) - 1;
  }
  if (taken == 0 || (overBytes & ends) != 0) return false;
  if (!ensureRoom()) return false;
  // On a little-endian machine the values are picked from the words' own
  // bytes: a copy of them, made with loads wider than the words' stores,
  // would have to wait for those stores to land.
  std::array<std::byte, kStretch> copy;
  std::span<const std::byte> bytes = std::as_bytes(std::span(values));
  if constexpr (std::endian::native != std::endian::little) {
    for (std::size_t n = 0; n < kStretch / 8; ++n) {
      for (std::size_t k = 0; k < 8; ++k) {
        copy[8 * n + k] = static_cast<std::byte>(values[n] >> (8 * k));
      }
    }
    bytes = copy;
  }
  std::uint8_t* to = out;
  while (ends != 0) {
    *to++ = static_cast<std::uint8_t>(bytes[lowestBit(ends)]);
    ends &= ends - 1;
  }
  out = to;
  p += taken;
  return true;
}

}  // namespace pixelvane::script_detail
