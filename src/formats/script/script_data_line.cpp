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
#include <optional>
#include <span>
#include <string>

#include "script_detail.h"
#include "script_values.h"

namespace pixelvane::script_detail {

namespace {

// The first memory for the values, in pixels; it doubles while it fills.
constexpr std::size_t kFirstPixels = std::size_t{1} << 12;

class DataLineReader {
 public:
  DataLineReader(ScriptText& text, const ScriptHead& head, GrowingPicture& pixels,
                 ScriptFacts& facts)
      : text_(text), head_(head), pixels_(pixels), facts_(facts) {
    // No more values than the load's limit allows, rounded down to whole rows.
    const std::uint64_t width = static_cast<std::uint64_t>(head.width);
    maxPixels_ = facts.maxPixels / width * width;
  }

  ScriptCode read(std::uint64_t& values) {
    const ScriptCode code = readBrackets();
    values = static_cast<std::uint64_t>(out_ - pixels_.bytes());
    if (code != LoadCode::Complete) return code;
    return readTail();
  }

 private:
  ScriptCode fail(ScriptCode code, const char* at, std::string detail) {
    facts_.result = code;
    facts_.line = head_.dataLine;
    facts_.byte = text_.offsetOf(at) - head_.dataLineOffset + 1;
    facts_.detail = std::move(detail);
    return code;
  }

  ScriptCode readBrackets() {
    for (;;) {
      // The part of the window to read now ends after its last blank or line
      // break, or at the end of the file.
      const char* const begin = text_.begin();
      const char* end = text_.end();
      if (!text_.ended()) {
        while (end != begin && !isSpace(end[-1])) --end;
        if (end == begin) {
          if (text_.full())
            return fail(ScriptCause::BadValue, begin, "no blank in a megabyte of text");
          text_.fill();
          continue;
        }
      }
      // The byte at `end` is the window's own, put back after the pass.
      char* const stop = const_cast<char*>(end);
      const char kept = *stop;
      *stop = '\0';
      const char* at = begin;
      const ScriptCode code = readPart(at, end);
      *stop = kept;
      if (code != LoadCode::Complete) return code;
      text_.take(at);
      if (done_) return LoadCode::Complete;
      if (text_.ended()) {
        return fail(ScriptCause::Cut, at, "the script ends before the data line's closing bracket");
      }
      text_.fill();
    }
  }

  // Reads from `at` to `end`, where a NUL stands, moving `at` along.
  ScriptCode readPart(const char*& at, const char* end) {
    const char* p = at;
    while (p != end) {
      if (inBlock_) {
        const ScriptCode code = readValues(p, end);
        if (code != LoadCode::Complete) return code;
        if (p == end) break;
      }
      const ScriptCode code = readMark(p, end);
      if (code != LoadCode::Complete) return code;
      if (done_) break;
    }
    at = p;
    return LoadCode::Complete;
  }

  // The blank, bracket or concat at `p`, which is before `end`, moving `p`
  // past it; anything else there is the fault told.
  ScriptCode readMark(const char*& p, const char* end) {
    switch (*p) {
      case ' ':
      case '\t':
        ++p;
        return LoadCode::Complete;
      case '[':
        return openBlock(p);
      case ']':
        return closeBlock(p);
      case '(':
        return openConcat(p, end);
      case ')':
        return closeConcat(p, end);
      case '\r':
      case '\n':
        return fail(ScriptCause::Cut, p, "the data line breaks before its closing bracket");
      default:
        return notAMark(p, end);
    }
  }

  ScriptCode openBlock(const char*& p) {
    if (inBlock_ || !nesting_.openBlock())
      return fail(ScriptCause::BadDataLine, p, "a '[' out of its place");
    inBlock_ = true;
    ++p;
    return LoadCode::Complete;
  }

  ScriptCode closeBlock(const char*& p) {
    if (!inBlock_) return fail(ScriptCause::BadDataLine, p, "a ']' out of its place");
    inBlock_ = false;
    ++p;
    if (nesting_.outermost()) done_ = true;
    return LoadCode::Complete;
  }

  // "(concat", followed by a blank, a bracket or the part's end.
  ScriptCode openConcat(const char*& p, const char* end) {
    if (inBlock_) return notAMark(p, end);
    if (std::memcmp(p, kConcat.data(), kConcat.size()) != 0 ||
        !(isBlank(p[kConcat.size()]) || p[kConcat.size()] == '[' || p[kConcat.size()] == '(' ||
          p + kConcat.size() == end)) {
      return fail(ScriptCause::BadDataLine, p,
                  quotedToken(p, end) + " where \"(concat\" or a bracket belongs");
    }
    if (!nesting_.openConcat()) {
      return fail(ScriptCause::BadDataLine, p, "a concat out of its place");
    }
    p += kConcat.size();
    return LoadCode::Complete;
  }

  ScriptCode closeConcat(const char*& p, const char* end) {
    if (inBlock_) return notAMark(p, end);
    if (!nesting_.closeConcat()) {
      return fail(ScriptCause::BadDataLine, p, "a ')' out of its place");
    }
    ++p;
    if (nesting_.outermost()) done_ = true;
    return LoadCode::Complete;
  }

  // The fault of a character that is no blank, bracket or concat: within a
  // block it is no number, outside one no bracket.
  ScriptCode notAMark(const char* p, const char* end) {
    if (inBlock_) return fail(ScriptCause::BadValue, p, quotedToken(p, end) + " is not a number");
    return fail(ScriptCause::BadDataLine, p, quotedToken(p, end) + " where a bracket belongs");
  }

  // The values of a block, from `p` to the first character that is neither
  // a blank nor a value, where the part to read ends at `end`; the hot loop
  // of the reader. A stretch of digits and single spaces goes through the
  // fast path; the rest, and any stretch with a fault, value by value.
  ScriptCode readValues(const char*& p, const char* end) {
    for (;;) {
      while (static_cast<std::size_t>(end - p) >= kStretch && readStretch(p)) {
      }
      if (const std::optional<ScriptCode> code = readValuesOneByOne(p, std::min(end, p + kStretch)))
        return *code;
    }
  }

  // Values one at a time from `p` until one ends at or past `limit`: then
  // nothing, as the block's values go on. Complete where the values end
  // before, at the first character that is neither a blank nor a digit, or
  // the fault of the value there.
  std::optional<ScriptCode> readValuesOneByOne(const char*& p, const char* limit) {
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
      value = takeDigits(value, p);
      if ((value > 255) | !kValueEnds[static_cast<unsigned char>(*p)]) {
        out_ = out;
        return badValue(start);
      }
      if (out == outEnd_) {
        out_ = out;
        if (const ScriptCode code = grow(start, 1); code != LoadCode::Complete) return code;
        out = out_;
      }
      *out++ = static_cast<std::uint8_t>(value);
      if (p >= limit) {
        out_ = out;
        return std::nullopt;
      }
    }
  }

  // A stretch of kStretch bytes at `p` through the fast path (see
  // takeStretch()), with the memory grown first where it is short.
  bool readStretch(const char*& p) {
    return takeStretch(p, out_, [this, p] {
      // Growing, or a refusal past the limit, is the other loop's to do.
      return static_cast<std::size_t>(outEnd_ - out_) >= kMostStretchValues ||
             grow(p, kMostStretchValues) == LoadCode::Complete;
    });
  }

  ScriptCode badValue(const char* start) {
    const char* end = start;
    while (*end >= '0' && *end <= '9') ++end;
    if (end != start && kValueEnds[static_cast<unsigned char>(*end)]) {
      // Only leading zeros can make four digits or more worth at most 255.
      const char* first = start;
      while (first + 1 != end && *first == '0') ++first;
      const bool over = end - first > 3 || std::stoi(std::string(first, end)) > 255;
      return fail(
          ScriptCause::BadValue, start,
          quotedToken(start, end) + (over ? " is over 255" : " has more than three digits"));
    }
    return fail(ScriptCause::BadValue, start, quotedToken(start, text_.end()) + " is not a number");
  }

  // Memory for at least `count` more values: double what there is, up to
  // the limit.
  ScriptCode grow(const char* at, std::size_t count) {
    const std::size_t held = pixels_.capacity();
    const std::size_t used = static_cast<std::size_t>(out_ - pixels_.bytes());
    if (held >= maxPixels_ || (used + count + 3) / 4 > maxPixels_) {
      return fail(LoadCode::TooLarge, at,
                  "more pixels than the limit of " + std::to_string(facts_.maxPixels) + " pixels");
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
  ScriptCode readTail() {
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
            return fail(ScriptCause::BadDataLine, p,
                        quotedToken(p, end) + " after the data line's end");
          }
          facts_.result = ScriptCause::UnknownLine;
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
  bool done_ = false;
  Nesting nesting_;
};

}  // namespace

ScriptCode readDataLine(ScriptText& text, const ScriptHead& head, GrowingPicture& pixels,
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
