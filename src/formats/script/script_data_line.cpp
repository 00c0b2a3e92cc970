// The data line: its values into the picture's memory, and its brackets.
//
// The window is read up to its last blank or line break, so that no value
// or bracket is split between two reads; a NUL written after that point
// ends the values' loop without a check of the window's end per value.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>

#include "script_facts.h"

namespace pixelvane::script_detail {

namespace {

// Concats nest one level for each 25 times as many blocks: a few levels
// hold more values than any picture has.
constexpr int kMaxNesting = 8;

// The game hands a command at most this many arguments.
constexpr int kMaxConcatItems = 25;

// The first memory for the values, in pixels; it doubles while it fills.
constexpr std::size_t kFirstPixels = std::size_t{1} << 12;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isSpace(char c) { return isBlank(c) || c == '\r' || c == '\n'; }

// The characters that may follow a value's digits: a blank, the block's
// closing bracket, a line break, and the NUL after the part of the window
// being read.
constexpr std::array<bool, 256> makeValueEnds() {
  std::array<bool, 256> ends{};
  for (const char c : {' ', '\t', ']', '\r', '\n', '\0'}) ends[static_cast<unsigned char>(c)] = true;
  return ends;
}
constexpr std::array<bool, 256> kValueEnds = makeValueEnds();

constexpr std::string_view kConcat = "(concat";

// The bytes the values' fast path looks at in one go: one bit each in a
// 64-bit mask.
constexpr std::size_t kStretch = 64;

// The bytes of a Word from `at`, the first in the lowest bits.
template <typename Word>
Word loadWord(const char* at) {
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
std::uint64_t digitBytes(std::uint64_t word) {
  // Each byte's low seven bits plus a constant, which never carries into
  // the next byte: the high bit then says whether the byte reached it.
  const std::uint64_t low = word & ~kHighBits;
  const std::uint64_t atLeast0 = low + 0x50 * kOnes;  // 0x30 + 0x50 = 0x80
  const std::uint64_t atLeastColon = low + 0x46 * kOnes;  // 0x3A + 0x46 = 0x80
  return atLeast0 & ~atLeastColon & ~word & kHighBits;
}

// The place of the lowest bit set in `bits`, which is not 0. Built for the
// plain x86-64 instruction set, std::countr_zero adds a branchless test for
// 0 that made the loop over a stretch's values a third slower here.
unsigned lowestBit(std::uint64_t bits) { return static_cast<unsigned>(__builtin_ctzll(bits)); }

// The high bits of the eight bytes gathered into eight bits, byte 0 lowest.
unsigned gatherHighBits(std::uint64_t bits) {
  return static_cast<unsigned>(((bits >> 7) * 0x0102040810204080u) >> 56);
}

class DataLineReader {
 public:
  DataLineReader(ScriptText& text, const ScriptHead& head, GrowingPicture& pixels,
                 ScriptFacts& facts)
      : text_(text), head_(head), pixels_(pixels), facts_(facts) {
    // No more values than the load's limit allows, rounded down to whole rows.
    const std::uint64_t width = static_cast<std::uint64_t>(head.width);
    maxPixels_ = facts.maxPixels / width * width;
  }

  LoadCode read(std::uint64_t& values) {
    const LoadCode code = readBrackets();
    values = static_cast<std::uint64_t>(out_ - pixels_.bytes());
    if (code != LoadCode::Complete) return code;
    return readTail();
  }

 private:
  LoadCode fail(LoadCode code, const char* at, std::string detail) {
    facts_.result = code;
    facts_.line = head_.dataLine;
    facts_.byte = text_.offsetOf(at) - head_.dataLineOffset + 1;
    facts_.detail = std::move(detail);
    return code;
  }

  LoadCode readBrackets() {
    for (;;) {
      // The part of the window to read now ends after its last blank or line
      // break, or at the end of the file.
      const char* const begin = text_.begin();
      const char* end = text_.end();
      if (!text_.ended()) {
        while (end != begin && !isSpace(end[-1])) --end;
        if (end == begin) {
          if (text_.full()) return fail(LoadCode::ScriptBadValue, begin, "no blank in a megabyte of text");
          text_.fill();
          continue;
        }
      }
      // The byte at `end` is the window's own, put back after the pass.
      char* const stop = const_cast<char*>(end);
      const char kept = *stop;
      *stop = '\0';
      const char* at = begin;
      const LoadCode code = readPart(at, end);
      *stop = kept;
      if (code != LoadCode::Complete) return code;
      text_.take(at);
      if (done_) return LoadCode::Complete;
      if (text_.ended()) {
        return fail(LoadCode::ScriptCut, at, "the script ends before the data line's closing bracket");
      }
      text_.fill();
    }
  }

  // Reads from `at` to `end`, where a NUL stands, moving `at` along.
  LoadCode readPart(const char*& at, const char* end) {
    const char* p = at;
    while (p != end) {
      if (inBlock_) {
        const LoadCode code = readValues(p, end);
        if (code != LoadCode::Complete) return code;
        if (p == end) break;
      }
      switch (*p) {
        case ' ':
        case '\t':
          ++p;
          break;
        case '[':
          if (inBlock_ || !takeItem()) return fail(LoadCode::ScriptBadDataLine, p, "a '[' out of its place");
          inBlock_ = true;
          ++p;
          break;
        case ']':
          if (!inBlock_) return fail(LoadCode::ScriptBadDataLine, p, "a ']' out of its place");
          inBlock_ = false;
          ++p;
          if (depth_ == 0) done_ = true;
          break;
        case '(':
          if (inBlock_) return fail(LoadCode::ScriptBadValue, p, quotedToken(p, end) + " is not a number");
          if (std::memcmp(p, kConcat.data(), kConcat.size()) != 0 ||
              !(isBlank(p[kConcat.size()]) || p[kConcat.size()] == '[' ||
                p[kConcat.size()] == '(' || p + kConcat.size() == end)) {
            return fail(LoadCode::ScriptBadDataLine, p, quotedToken(p, end) + " where \"(concat\" or a bracket belongs");
          }
          if (depth_ == kMaxNesting || !takeItem()) {
            return fail(LoadCode::ScriptBadDataLine, p, "a concat out of its place");
          }
          items_[static_cast<std::size_t>(++depth_)] = 0;
          p += kConcat.size();
          break;
        case ')':
          if (inBlock_) return fail(LoadCode::ScriptBadValue, p, quotedToken(p, end) + " is not a number");
          if (depth_ == 0 || items_[static_cast<std::size_t>(depth_)] == 0) {
            return fail(LoadCode::ScriptBadDataLine, p, "a ')' out of its place");
          }
          --depth_;
          ++p;
          if (depth_ == 0) done_ = true;
          break;
        case '\r':
        case '\n':
          return fail(LoadCode::ScriptCut, p, "the data line breaks before its closing bracket");
        default:
          if (inBlock_) return fail(LoadCode::ScriptBadValue, p, quotedToken(p, end) + " is not a number");
          return fail(LoadCode::ScriptBadDataLine, p, quotedToken(p, end) + " where a bracket belongs");
      }
      if (done_) break;
    }
    at = p;
    return LoadCode::Complete;
  }

  // One more item in the concat open now, or the data line's one block or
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

  // The values of a block, from `p` to the first character that is neither
  // a blank nor a value, where the part to read ends at `end`; the hot loop
  // of the reader. A stretch of digits and single spaces goes through the
  // fast path; the rest, and any stretch with a fault, value by value.
  LoadCode readValues(const char*& p, const char* end) {
    for (;;) {
      while (static_cast<std::size_t>(end - p) >= kStretch && readStretch(p)) {
      }
      const char* const limit = std::min(end, p + kStretch);
      std::uint8_t* out = out_;
      for (;;) {
        unsigned c = static_cast<unsigned char>(*p);
        while (c == ' ' || c == '\t') c = static_cast<unsigned char>(*++p);
        unsigned value = c - '0';
        if (value > 9) {
          out_ = out;
          return LoadCode::Complete;
        }
        const char* const start = p;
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
        if ((value > 255) | !kValueEnds[static_cast<unsigned char>(*p)]) {
          out_ = out;
          return badValue(start);
        }
        if (out == outEnd_) {
          out_ = out;
          if (const LoadCode code = grow(start, 1); code != LoadCode::Complete) return code;
          out = out_;
        }
        *out++ = static_cast<std::uint8_t>(value);
        if (p >= limit) break;
      }
      out_ = out;
    }
  }

  // The values of the kStretch bytes at `p` when they hold nothing but
  // digits and spaces, in runs of at most three digits, each value at most
  // 255; a run the stretch cuts is left for the next. True when it took
  // any; false, with nothing taken, for the value-by-value loop to read
  // and to tell any fault.
  //
  // Each byte's digit is weighed in eight-byte words at once: a byte's
  // value is its digit, plus ten times the digit before it, plus a hundred
  // times the one before that where three digits stand together. At the
  // last digit of each run that is the run's value; those bytes are then
  // picked out one by one.
  bool readStretch(const char*& p) {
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
      const std::uint64_t over = ((hundreds + 0x7D * kOnes) |
                                  ((hundreds << 6) & (tensAndOnes + 0x48 * kOnes))) &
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
    // At most one value for every two bytes.
    constexpr std::size_t kMostValues = kStretch / 2;
    if (static_cast<std::size_t>(outEnd_ - out_) < kMostValues) {
      // Growing, or a refusal past the limit, is the other loop's to do.
      if (grow(p, kMostValues) != LoadCode::Complete) return false;
    }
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
    std::uint8_t* out = out_;
    while (ends != 0) {
      *out++ = static_cast<std::uint8_t>(bytes[lowestBit(ends)]);
      ends &= ends - 1;
    }
    out_ = out;
    p += taken;
    return true;
  }

  LoadCode badValue(const char* start) {
    const char* end = start;
    while (*end >= '0' && *end <= '9') ++end;
    if (end != start && kValueEnds[static_cast<unsigned char>(*end)]) {
      // Only leading zeros can make four digits or more worth at most 255.
      const char* first = start;
      while (first + 1 != end && *first == '0') ++first;
      const bool over = end - first > 3 || std::stoi(std::string(first, end)) > 255;
      return fail(LoadCode::ScriptBadValue, start,
                  quotedToken(start, end) + (over ? " is over 255" : " has more than three digits"));
    }
    return fail(LoadCode::ScriptBadValue, start, quotedToken(start, text_.end()) + " is not a number");
  }

  // Memory for at least `count` more values: double what there is, up to
  // the limit.
  LoadCode grow(const char* at, std::size_t count) {
    const std::size_t held = pixels_.capacity();
    const std::size_t used = static_cast<std::size_t>(out_ - pixels_.bytes());
    if (held >= maxPixels_ || (used + count + 3) / 4 > maxPixels_) {
      return fail(LoadCode::TooLarge, at, "more pixels than the limit of " +
                                              std::to_string(facts_.maxPixels) + " pixels");
    }
    const std::size_t width = static_cast<std::size_t>(head_.width);
    std::size_t wanted = std::max({held * 2, kFirstPixels, (used + count + 3) / 4});
    wanted = std::min<std::uint64_t>((wanted + width - 1) / width * width, maxPixels_);
    pixels_.growTo(wanted);
    out_ = pixels_.bytes() + used;
    outEnd_ = pixels_.bytes() + wanted * 4;
    return LoadCode::Complete;
  }

  // Only blanks and line breaks may follow the data line.
  LoadCode readTail() {
    std::uint64_t line = head_.dataLine;
    std::uint64_t lineStart = head_.dataLineOffset;
    for (;;) {
      const char* end = text_.end();
      for (const char* p = text_.begin(); p != end; ++p) {
        if (*p == '\n') {
          ++line;
          lineStart = text_.offsetOf(p) + 1;
        } else if (!isSpace(*p)) {
          if (line == head_.dataLine) {
            return fail(LoadCode::ScriptBadDataLine, p, quotedToken(p, end) + " after the data line's end");
          }
          facts_.result = LoadCode::ScriptUnknownLine;
          facts_.line = line;
          facts_.byte = text_.offsetOf(p) - lineStart + 1;
          facts_.detail = "a line after the data line, " + quotedToken(p, end);
          return facts_.result;
        }
      }
      text_.take(end);
      if (!text_.fill()) return LoadCode::Complete;
    }
  }

  ScriptText& text_;
  const ScriptHead& head_;
  GrowingPicture& pixels_;
  ScriptFacts& facts_;
  std::uint64_t maxPixels_ = 0;
  std::uint8_t* out_ = nullptr;
  std::uint8_t* outEnd_ = nullptr;
  bool inBlock_ = false;
  bool started_ = false;
  bool done_ = false;
  int depth_ = 0;  // concats open
  std::array<int, kMaxNesting + 1> items_{};  // items so far in each open concat
};

}  // namespace

LoadCode readDataLine(ScriptText& text, const ScriptHead& head, GrowingPicture& pixels,
                      std::uint64_t& values, ScriptFacts& facts) {
  return DataLineReader(text, head, pixels, facts).read(values);
}

std::string quotedToken(const char* at, const char* end) {
  constexpr std::size_t kMost = 16;
  std::string token = "\"";
  std::size_t n = 0;
  for (; at + n != end && n < kMost && !isSpace(at[n]); ++n) {
    const auto c = static_cast<unsigned char>(at[n]);
    token += (c < 0x20 || c >= 0x7F) ? '?' : static_cast<char>(c);
  }
  if (at + n != end && n == kMost && !isSpace(at[n])) token += "...";
  return token + "\"";
}

}  // namespace pixelvane::script_detail
