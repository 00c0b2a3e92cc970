#include "bmp_rle.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>

namespace pixelvane {

namespace bmp_detail {
namespace {

// Codes are read from a buffer filled in blocks: a byte at a time, or a
// whole absolute run at once.
class CodeReader {
 public:
  explicit CodeReader(ForwardReader& source) : source_(source) {}

  // The next byte, or -1 once the data has ended.
  int next() {
    if (at_ == filled_ && !refill()) return -1;
    ++consumed_;
    return buffer_[at_++];
  }

  // The next `count` bytes, or as many as the data still holds. An absolute
  // run takes at most 256 (255 indices and a padding byte), far less than
  // the buffer.
  std::span<const std::uint8_t> take(std::size_t count) {
    if (filled_ - at_ < count) refill();
    const std::size_t got = std::min(count, filled_ - at_);
    const std::uint8_t* bytes = buffer_.data() + at_;
    at_ += got;
    consumed_ += got;
    return {bytes, got};
  }

  std::uint64_t consumed() const { return consumed_; }

 private:
  // Moves the bytes not yet taken to the front and fills the rest of the
  // buffer; false when no byte is left.
  bool refill() {
    const std::size_t left = filled_ - at_;
    std::memmove(buffer_.data(), buffer_.data() + at_, left);
    at_ = 0;
    filled_ = left;
    if (!ended_) {
      const std::size_t wanted = buffer_.size() - left;
      const std::size_t got = source_.read(buffer_.data() + left, wanted);
      filled_ += got;
      ended_ = got < wanted;
    }
    return filled_ > 0;
  }

  ForwardReader& source_;
  std::array<std::uint8_t, 1u << 16> buffer_{};
  std::size_t filled_ = 0;
  std::size_t at_ = 0;
  std::uint64_t consumed_ = 0;
  bool ended_ = false;
};

// The position of the next pixel; y counts rows from the bottom, x stops at
// the width, past which every pixel is dropped. Codes only ever move it right
// within a row or up to a later row, so every pixel before it has been
// written, by a code or as white: each pixel is written once.
struct Position {
  std::size_t x = 0;
  std::size_t y = 0;
};

class Canvas {
 public:
  Canvas(Pixel* picture, std::size_t width, std::size_t height)
      : picture_(picture), width_(width), height_(height) {}

  // The row of the position, counted from the top of the picture.
  Pixel* row(const Position& at) const { return picture_ + (height_ - 1 - at.y) * width_; }

  // Makes the pixels from `from` up to `to` (or to the end of the picture)
  // white: those the codes skip.
  // A position above the top row (a delta can move it there) has nothing
  // left to make white.
  void whiteUntil(const Position& from, Position to) const {
    if (from.y >= height_) return;
    if (to.y >= height_) to = {0, height_};
    if (from.y == to.y) {
      if (from.x < to.x) std::fill(row(from) + from.x, row(from) + to.x, Pixel{});
      return;
    }
    std::fill(row(from) + from.x, row(from) + width_, Pixel{});
    // Rows between the two, then the start of the last one; in memory the
    // rows above lie before.
    if (to.y > from.y + 1) {
      Pixel* const top = row({0, to.y - 1});
      std::fill(top, top + (to.y - from.y - 1) * width_, Pixel{});
    }
    if (to.y < height_) std::fill(row(to), row(to) + to.x, Pixel{});
  }

  std::size_t width() const { return width_; }
  std::size_t height() const { return height_; }

 private:
  Pixel* picture_;
  std::size_t width_;
  std::size_t height_;
};

// One decoding: the codes, the canvas and the position, with a step for
// each kind of code.
class RunLengthDecoder {
 public:
  RunLengthDecoder(ForwardReader& source, bool nibbles, const Palette& palette,
                   const Canvas& canvas)
      : codes_(source), nibbles_(nibbles), palette_(palette), canvas_(canvas) {}

  RunLengthEnd decode() {
    while (at_.y < canvas_.height()) {
      const int first = codes_.next();
      const int second = first < 0 ? -1 : codes_.next();
      if (second < 0) return cut();
      if (first > 0) {
        encodedRun(static_cast<std::size_t>(first), static_cast<unsigned>(second));
      } else if (const std::optional<RunLengthEnd> ended = escape(second)) {
        return *ended;
      }
    }
    return end(RunLengthEnd::Complete);
  }

 private:
  // Every way out makes the pixels not reached white.
  RunLengthEnd end(RunLengthEnd how) {
    canvas_.whiteUntil(at_, {0, canvas_.height()});
    return how;
  }

  RunLengthEnd cut() {
    return end(codes_.consumed() == 0 ? RunLengthEnd::NoCodes : RunLengthEnd::Cut);
  }

  void moveTo(Position to) {
    canvas_.whiteUntil(at_, to);
    at_ = to;
  }

  // How many of `count` pixels from the position fall inside its row.
  std::size_t inside(std::size_t count) const {
    return at_.x < canvas_.width() ? std::min(count, canvas_.width() - at_.x) : 0;
  }

  // `count` pixels of one index, or of two alternating nibbles.
  void encodedRun(std::size_t count, unsigned value) {
    const std::size_t drawn = inside(count);
    Pixel* const out = canvas_.row(at_) + at_.x;
    if (!nibbles_) {
      std::fill_n(out, drawn, palette_[value]);
    } else {
      const Pixel pair[2] = {palette_[value >> 4], palette_[value & 0x0Fu]};
      for (std::size_t k = 0; k < drawn; ++k) out[k] = pair[k & 1u];
    }
    at_.x += drawn;
  }

  // A code that starts with 0: end of line, end of bitmap, a delta or an
  // absolute run. What the decoding ends with, when it ends here.
  std::optional<RunLengthEnd> escape(int second) {
    switch (second) {
      case 0:  // end of line
        moveTo({0, at_.y + 1});
        return std::nullopt;
      case 1:  // end of bitmap
        return end(RunLengthEnd::Complete);
      case 2:
        return delta();
      default:
        return absoluteRun(static_cast<std::size_t>(second));
    }
  }

  // Right by dx, up by dy rows.
  std::optional<RunLengthEnd> delta() {
    const int dx = codes_.next();
    const int dy = dx < 0 ? -1 : codes_.next();
    if (dy < 0) return cut();
    moveTo({std::min(at_.x + static_cast<std::size_t>(dx), canvas_.width()),
            at_.y + static_cast<std::size_t>(dy)});
    return std::nullopt;
  }

  // `count` indices as they stand, padded to an even byte count.
  std::optional<RunLengthEnd> absoluteRun(std::size_t count) {
    const std::size_t bytes = nibbles_ ? (count + 1) / 2 : count;
    const std::size_t stored = bytes + bytes % 2;
    const std::span<const std::uint8_t> in = codes_.take(stored);
    // The indices that arrived; pixels past the last column are dropped, and
    // the position stays at the row's end.
    const std::size_t drawn = inside(std::min(count, nibbles_ ? 2 * in.size() : in.size()));
    Pixel* const out = canvas_.row(at_) + at_.x;
    if (!nibbles_) {
      for (std::size_t k = 0; k < drawn; ++k) out[k] = palette_[in[k]];
    } else {
      for (std::size_t k = 0; k < drawn; ++k) {
        out[k] = palette_[k % 2 == 0 ? in[k / 2] >> 4 : in[k / 2] & 0x0Fu];
      }
    }
    at_.x += drawn;
    if (in.size() < stored) return cut();
    return std::nullopt;
  }

  CodeReader codes_;
  bool nibbles_;
  const Palette& palette_;
  const Canvas& canvas_;
  Position at_;
};

}  // namespace

RunLengthEnd decodeRunLength(ForwardReader& source, std::uint16_t bitCount, const Palette& palette,
                             Pixel* picture, std::size_t width, std::size_t height) {
  const Canvas canvas(picture, width, height);
  return RunLengthDecoder(source, bitCount == 4, palette, canvas).decode();
}

}  // namespace bmp_detail

}  // namespace pixelvane
