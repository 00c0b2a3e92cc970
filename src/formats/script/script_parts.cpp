#include "script_parts.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "growing_picture.h"
#include "script_values.h"

namespace pixelvane::script_detail {

namespace {

// Parts for each thread at most, so that a slow part leaves the others work
// to take.
constexpr std::size_t kPartsPerThread = 16;

// Brackets noted in one part at most; a line of more is read in order.
constexpr std::size_t kMostMarks = 4096;

// The bytes read first where a part is cut, to find the blank at or after
// its share.
constexpr std::size_t kFirstLook = 64;

// The shares of the line the first parts take, in 256ths of the share of
// each part after them (kWholeShare): each a quarter shorter than the next.
constexpr std::array<std::uint64_t, 7> kShorterParts = {34, 45, 61, 81, 108, 144, 192};
constexpr std::uint64_t kWholeShare = 256;

// Room after a window for its NUL and for the bytes a match of "(concat"
// looks at past it.
constexpr std::size_t kPadding = 16;

// A window of its own for each thread.
class Window {
 public:
  explicit Window(std::size_t size) : size_(size), bytes_(new char[size + kPadding]) {
    std::memset(bytes_.get(), 0, size + kPadding);
  }

  // Calls take(begin, end) for the bytes of [from, to) in pieces of at most
  // the window's size, each cut after its last blank or line break (but the
  // last) and followed by a NUL; false when the file gives fewer bytes, a
  // piece has no blank, or take() says false. Inlined by force: GCC builds
  // it out of line around the second pass's take(), which slows the pass
  // down.
  template <typename Take>
  [[gnu::always_inline]] bool readRange(const FileRanges& file, std::uint64_t from,
                                        std::uint64_t to, Take take) {
    std::uint64_t at = from;
    while (at < to) {
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(size_, to - at));
      char* const bytes = bytes_.get();
      if (file.readAt(at, reinterpret_cast<std::uint8_t*>(bytes), want) != want) return false;
      std::size_t stop = want;
      if (at + want < to) {
        while (stop != 0 && !isSpace(bytes[stop - 1])) --stop;
        if (stop == 0) return false;
      }
      bytes[stop] = '\0';
      if (!take(static_cast<const char*>(bytes), static_cast<const char*>(bytes + stop))) {
        return false;
      }
      at += stop;
    }
    return true;
  }

  char* bytes() { return bytes_.get(); }

 private:
  std::size_t size_;
  std::unique_ptr<char[]> bytes_;
};

// The first pass over a piece: counts its values, runs of digits, and notes
// its brackets. After the part's first line break only blanks and line
// breaks may follow in it. False for anything else.
class Counter {
 public:
  explicit Counter(Part& part) : part_(part) {}

  bool count(const char* p, const char* end) {
    while (p != end) {
      if (tail_) {
        if (!isSpace(*p)) return false;
        ++p;
        continue;
      }
      if (static_cast<std::size_t>(end - p) >= kStretch && countStretch(p)) {
        p += kStretch;
        continue;
      }
      const char* const limit = std::min(end, p + kStretch);
      while (p < limit && !tail_) {
        if (!countByte(p, end)) return false;
      }
    }
    return true;
  }

  void finish() {
    part_.valuesAfter = run_;
    part_.values += run_;
  }

 private:
  // A stretch of digits and spaces alone: its runs of digits at once.
  bool countStretch(const char* p) {
    std::uint64_t digits = 0;
    std::uint64_t others = 0;
#pragma GCC unroll 8
    for (std::size_t n = 0; n < kStretch / 8; ++n) {
      const auto word = loadWord<std::uint64_t>(p + 8 * n);
      const std::uint64_t digitBits = digitBytes(word);
      others |= (word ^ (0x20 * kOnes)) & ~((digitBits >> 7) * 0xFF);
      digits |= std::uint64_t{gatherHighBits(digitBits)} << (8 * n);
    }
    if (others != 0) return false;
    const std::uint64_t starts = digits & ~((digits << 1) | (inDigits_ ? 1u : 0u));
    run_ += static_cast<std::uint64_t>(std::popcount(starts));
    part_.digits += static_cast<std::uint64_t>(std::popcount(digits));
    inDigits_ = (digits >> 63) != 0;
    return true;
  }

  bool countByte(const char*& p, const char* end) {
    const char c = *p;
    if (c >= '0' && c <= '9') {
      if (!inDigits_) ++run_;
      inDigits_ = true;
      ++part_.digits;
      ++p;
      return true;
    }
    inDigits_ = false;
    switch (c) {
      case ' ':
      case '\t':
        ++p;
        return true;
      case '[':
      case ']':
      case ')':
        ++p;
        return mark(c);
      case '(': {
        // Within the padding: p is before the NUL at `end`.
        const char after = p[kConcat.size()];
        if (std::memcmp(p, kConcat.data(), kConcat.size()) != 0 ||
            !(isBlank(after) || after == '[' || after == '(' || p + kConcat.size() == end)) {
          return false;
        }
        p += kConcat.size();
        return mark('(');
      }
      case '\r':
      case '\n':
        tail_ = true;
        ++p;
        return mark('\n');
      default:
        return false;
    }
  }

  bool mark(char kind) {
    if (part_.marks.size() == kMostMarks) return false;
    part_.marks.push_back({kind, run_});
    part_.values += run_;
    run_ = 0;
    return true;
  }

  Part& part_;
  std::uint64_t run_ = 0;  // values since the last mark
  bool inDigits_ = false;
  bool tail_ = false;
};

// The second pass over a piece: its values into [out, end), its brackets
// passed over (the first pass has checked them), up to the part's first
// line break, after which only blanks follow. False where a value is no
// value the reader in order takes, or the values do not fit.
class Parser {
 public:
  Parser(std::uint8_t* out, std::uint8_t* end) : out_(out), end_(end) {}

  bool parse(const char* p, const char* end) {
    if (tail_) return true;
    std::uint8_t* out = out_;
    for (;;) {
      while (static_cast<std::size_t>(end - p) >= kStretch &&
             static_cast<std::size_t>(end_ - out) >= kMostStretchValues &&
             takeStretch(p, out, [] { return true; })) {
      }
      if (const std::optional<bool> plain = parseOneByOne(p, end, out)) return *plain;
    }
  }

  std::uint8_t* out() const { return out_; }

 private:
  // Values and brackets one at a time from `p` until one ends at or past
  // the stretch's end: then nothing, as the piece goes on. True where the
  // piece or its line ends before, false at anything the parts do not read.
  std::optional<bool> parseOneByOne(const char*& p, const char* end, std::uint8_t*& out) {
    const char* const limit = std::min(end, p + kStretch);
    for (;;) {
      unsigned c = static_cast<unsigned char>(*p);
      while (c == ' ' || c == '\t') c = static_cast<unsigned char>(*++p);
      if (const unsigned first = c - '0'; first <= 9) {
        const unsigned value = takeDigits(first, p);
        if (value > 255 || !kValueEnds[static_cast<unsigned char>(*p)] || out == end_) {
          return false;
        }
        *out++ = static_cast<std::uint8_t>(value);
      } else if (c == '[' || c == ']' || c == ')') {
        ++p;
      } else if (c == '(') {
        p += kConcat.size();
      } else if (c == '\r' || c == '\n') {
        tail_ = true;
        out_ = out;
        return true;
      } else if (p == end) {
        out_ = out;
        return true;
      } else {
        return false;
      }
      if (p >= limit) return std::nullopt;
    }
  }

  std::uint8_t* out_;
  std::uint8_t* end_;
  bool tail_ = false;
};

// Runs work(part) for every part on up to `threads` threads, this one among
// them; false when any work said false or threw.
template <typename Work>
bool onThreads(std::size_t parts, unsigned threads, Work work) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  auto run = [&] {
    try {
      for (std::size_t n = next++; n < parts && !failed; n = next++) {
        if (!work(n)) failed = true;
      }
    } catch (const std::exception&) {
      failed = true;
    }
  };
  {
    std::vector<std::jthread> helpers;
    try {
      helpers.reserve(threads - 1);
      for (unsigned n = 1; n < threads; ++n) helpers.emplace_back(run);
    } catch (const std::exception&) {
      // Fewer threads than asked for: those there are take all the parts.
    }
    run();
  }
  return !failed;
}

// The first blank or line break at or after `at`, within a window's size,
// or the file's end where that comes first; false when there is none.
bool blankFrom(const FileRanges& file, std::uint64_t at, std::uint64_t end, Window& window,
               std::size_t size, std::uint64_t& blank) {
  char* const bytes = window.bytes();
  // A blank is mostly a few bytes on: a short read finds it without
  // copying a whole window.
  for (const std::size_t most : {std::min<std::size_t>(size, kFirstLook), size}) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(most, end - at));
    if (file.readAt(at, reinterpret_cast<std::uint8_t*>(bytes), want) != want) return false;
    const char* const found = std::find_if(bytes, bytes + want, [](char c) { return isSpace(c); });
    if (found != bytes + want) {
      blank = at + static_cast<std::uint64_t>(found - bytes);
      return true;
    }
  }
  // None before the file's end, as within the closing brackets of a short
  // line cut small: the parts from here on are empty.
  if (end - at <= size) {
    blank = end;
    return true;
  }
  return false;
}

// The parts for a line of `length` bytes: none where it is shorter than two
// of the reading's part bytes; otherwise as many as `threads` take, none
// shorter than a quarter of the part bytes.
std::size_t partCount(std::uint64_t length, const PartReading& how, unsigned threads) {
  if (length / std::max<std::size_t>(how.partBytes, 1) < 2) return 0;
  const std::size_t partBytes = std::max<std::size_t>(how.partBytes / 4, 1);
  return static_cast<std::size_t>(
      std::min<std::uint64_t>(length / partBytes, std::uint64_t{threads} * kPartsPerThread));
}

// Each part but the first starts at the first blank at or after its share
// of the line from `from` to the file's end, so that no value or bracket is
// cut; false where a share has no blank near it.
bool cutAtBlanks(const FileRanges& file, std::uint64_t from, std::size_t chunkBytes,
                 std::vector<Part>& cut) {
  const std::uint64_t size = file.size();
  const std::uint64_t length = size - from;
  const std::size_t parts = cut.size();
  // The first parts are shorter, each a quarter shorter than the next up to
  // the length of the rest, so that rows handed over as the parts are
  // parsed start to come sooner; later parts are done well before the rows
  // in them are asked for.
  std::vector<std::uint64_t> shares(parts + 1, 0);
  for (std::size_t n = 0; n < parts; ++n) {
    shares[n + 1] = shares[n] + (n < kShorterParts.size() ? kShorterParts[n] : kWholeShare);
  }
  Window window(chunkBytes);
  cut.front().begin = from;
  for (std::size_t n = 1; n < parts; ++n) {
    const std::uint64_t total = shares[parts];
    const std::uint64_t share =
        from + length / total * shares[n] + length % total * shares[n] / total;
    std::uint64_t begin = std::max(share, cut[n - 1].begin);
    if (!blankFrom(file, begin, size, window, chunkBytes, begin)) return false;
    cut[n].begin = begin;
    cut[n - 1].end = begin;
  }
  cut.back().end = size;
  return true;
}

// The first pass over one part, in a window of its own.
bool countPart(const FileRanges& file, std::size_t chunkBytes, Part& part) {
  Window own(chunkBytes);
  Counter counter(part);
  const bool plain = own.readRange(file, part.begin, part.end, [&](const char* p, const char* end) {
    return counter.count(p, end);
  });
  counter.finish();
  return plain;
}

// The second pass over one part: its values into its range of the picture's
// `bytes`, which it must fill exactly; `alpha` set where the script has the
// alpha line and a pixel of the part has an Alpha other than 0.
bool parsePart(const FileRanges& file, std::size_t chunkBytes, const Part& part,
               std::uint8_t* bytes, bool drawAlpha, bool& alpha) {
  std::uint8_t* const first = bytes + part.firstValue;
  std::uint8_t* const last = first + part.values;
  Window own(chunkBytes);
  Parser parser(first, last);
  const bool plain = own.readRange(file, part.begin, part.end, [&](const char* p, const char* end) {
    std::uint8_t* const before = parser.out();
    if (!parser.parse(p, end)) return false;
    if (!drawAlpha) {
      // The game draws such a script without alpha: each pixel's fourth
      // value becomes 0 while the values are still in the cache.
      const auto index = static_cast<std::uint64_t>(before - bytes);
      for (std::uint8_t* at = before + (3 - index % 4); at < parser.out(); at += 4) *at = 0;
    } else if (!alpha) {
      const auto index = static_cast<std::uint64_t>(before - bytes);
      for (const std::uint8_t* at = before + (3 - index % 4); at < parser.out() && !alpha;
           at += 4) {
        alpha = *at != 0;
      }
    }
    return true;
  });
  return plain && parser.out() == last;
}

}  // namespace

bool LineShape::take(const Part& part) {
  for (const Mark& mark : part.marks) {
    if (!values(mark.valuesBefore) || !bracket(mark.kind)) return false;
  }
  return values(part.valuesAfter);
}

bool LineShape::bracket(char kind) {
  if (kind == '\n') return done_;
  if (done_) return false;
  switch (kind) {
    case '[':
      if (inBlock_ || !nesting_.openBlock()) return false;
      inBlock_ = true;
      return true;
    case ']':
      if (!inBlock_) return false;
      inBlock_ = false;
      done_ = nesting_.outermost();
      return true;
    case '(':
      return !inBlock_ && nesting_.openConcat();
    default:  // ')'
      if (inBlock_ || !nesting_.closeConcat()) return false;
      done_ = nesting_.outermost();
      return true;
  }
}

std::optional<CountedLine> CountedLine::cut(const FileRanges& file, std::uint64_t from,
                                            const ScriptHead& head, std::uint64_t maxPixels,
                                            const PartReading& how) {
  const std::uint64_t size = file.size();
  if (from >= size || how.chunkBytes < kStretch || head.width < 1) return std::nullopt;
  unsigned threads =
      how.threads != 0 ? how.threads : std::max(1u, std::thread::hardware_concurrency());
  const std::size_t parts = partCount(size - from, how, threads);
  if (parts < 2) return std::nullopt;
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, parts));

  CountedLine line(file, how.chunkBytes, threads, head.drawAlpha);
  line.cut_.resize(parts);
  if (!cutAtBlanks(file, from, how.chunkBytes, line.cut_)) return std::nullopt;
  line.width_ = static_cast<std::uint64_t>(head.width);
  // Each value takes a digit and a blank or bracket after it at least.
  const std::uint64_t mostPixels = std::min(maxPixels, (size - from) / 8);
  line.mostValues_ = std::uint64_t{4} * (mostPixels / line.width_ * line.width_);
  // Not a whole row fits: the reader in order tells what is wrong.
  if (line.mostValues_ == 0) return std::nullopt;
  line.size_ = size;
  return line;
}

bool CountedLine::countPart(std::size_t part) {
  return script_detail::countPart(*file_, chunkBytes_, cut_[part]);
}

bool CountedLine::countPart(std::size_t part, Part& into) const {
  into = Part{};
  into.begin = cut_[part].begin;
  into.end = cut_[part].end;
  return script_detail::countPart(*file_, chunkBytes_, into);
}

void CountedLine::takeCount(std::size_t part, Part&& counted) {
  // Only what the count found: the part's place is read meanwhile by the
  // other thread counting it.
  Part& kept = cut_[part];
  kept.marks = std::move(counted.marks);
  kept.valuesAfter = counted.valuesAfter;
  kept.values = counted.values;
  kept.digits = counted.digits;
}

bool CountedLine::placeNext() {
  Part& part = cut_[placed_];
  if (!shape_.take(part)) return false;
  part.firstValue = values_;
  values_ += part.values;
  digits_ += part.digits;
  ++placed_;
  return values_ <= mostValues_;
}

bool CountedLine::finishPlacing() {
  return placed_ == cut_.size() && shape_.closed() && values_ != 0 && values_ % (4 * width_) == 0;
}

std::optional<CountedLine> CountedLine::count(const FileRanges& file, std::uint64_t from,
                                              const ScriptHead& head, std::uint64_t maxPixels,
                                              const PartReading& how) {
  std::optional<CountedLine> line = cut(file, from, head, maxPixels, how);
  if (!line) return std::nullopt;
  const bool counted =
      onThreads(line->parts(), line->threads(), [&](std::size_t n) { return line->countPart(n); });
  if (!counted) return std::nullopt;
  while (line->placed() < line->parts()) {
    if (!line->placeNext()) return std::nullopt;
  }
  if (!line->finishPlacing()) return std::nullopt;
  return line;
}

bool CountedLine::parse(std::size_t part, std::uint8_t* bytes, bool& alpha) const {
  alpha = false;
  return parsePart(*file_, chunkBytes_, cut_[part], bytes, drawAlpha_, alpha);
}

bool CountedLine::parseAll(std::uint8_t* bytes) const {
  return onThreads(parts(), threads_, [&](std::size_t n) {
    bool alpha = false;
    return parse(n, bytes, alpha);
  });
}

bool CountedLine::grown() const {
  std::uint8_t more = 0;
  return file_->readAt(size_, &more, 1) != 0;
}

bool readDataLineInParts(const FileRanges& file, std::uint64_t from, const ScriptHead& head,
                         std::uint64_t maxPixels, PartReading& how, Picture& picture) {
  const std::optional<CountedLine> line = CountedLine::count(file, from, head, maxPixels, how);
  if (!line) return false;
  GrowingPicture pixels(head.width);
  pixels.growTo(static_cast<std::size_t>(line->values() / 4));
  std::uint8_t* const bytes = pixels.bytes();
  const bool parsed = line->parseAll(bytes);
  // A file that has grown since it was opened has more to read than its size.
  if (!parsed || line->grown()) return false;
  picture = pixels.finish(line->height(head.width));
  how.used = true;
  return true;
}

}  // namespace pixelvane::script_detail
