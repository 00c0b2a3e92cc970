#include "bmp_rle.h"

#include <algorithm>
#include <array>
#include <cstring>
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

}  // namespace

RunLengthEnd decodeRunLength(ForwardReader& source, std::uint16_t bitCount, const Palette& palette,
                             Pixel* picture, std::size_t width, std::size_t height) {
  CodeReader codes(source);
  const Canvas canvas(picture, width, height);
  Position at;
  const bool nibbles = bitCount == 4;
  // Every way out makes the pixels not reached white.
  const auto end = [&](RunLengthEnd how) {
    canvas.whiteUntil(at, {0, height});
    return how;
  };
  const auto cut = [&] {
    return end(codes.consumed() == 0 ? RunLengthEnd::NoCodes : RunLengthEnd::Cut);
  };
  const auto moveTo = [&](Position to) {
    canvas.whiteUntil(at, to);
    at = to;
  };

  while (at.y < height) {
    const int first = codes.next();
    if (first < 0) return cut();
    const int second = codes.next();
    if (second < 0) return cut();
    if (first > 0) {
      // A run: `first` pixels of one index, or of two alternating nibbles.
      const auto count = static_cast<std::size_t>(first);
      const std::size_t inside = at.x < width ? std::min(count, width - at.x) : 0;
      Pixel* out = canvas.row(at) + at.x;
      if (!nibbles) {
        std::fill_n(out, inside, palette[static_cast<std::size_t>(second)]);
      } else {
        const Pixel pair[2] = {palette[static_cast<unsigned>(second) >> 4],
                               palette[static_cast<unsigned>(second) & 0x0Fu]};
        for (std::size_t k = 0; k < inside; ++k) out[k] = pair[k & 1u];
      }
      at.x += inside;
      continue;
    }
    switch (second) {
      case 0:  // end of line
        moveTo({0, at.y + 1});
        break;
      case 1:  // end of bitmap
        return end(RunLengthEnd::Complete);
      case 2: {  // delta: right by dx, up by dy rows
        const int dx = codes.next();
        if (dx < 0) return cut();
        const int dy = codes.next();
        if (dy < 0) return cut();
        moveTo({std::min(at.x + static_cast<std::size_t>(dx), width),
                at.y + static_cast<std::size_t>(dy)});
        break;
      }
      default: {  // an absolute run of `second` indices, padded to an even byte count
        const auto count = static_cast<std::size_t>(second);
        const std::size_t bytes = nibbles ? (count + 1) / 2 : count;
        const std::size_t stored = bytes + bytes % 2;
        const std::span<const std::uint8_t> in = codes.take(stored);
        // The indices that arrived; pixels past the last column are
        // dropped, and the position stays at the row's end.
        const std::size_t present = std::min(count, nibbles ? 2 * in.size() : in.size());
        const std::size_t inside = at.x < width ? std::min(present, width - at.x) : 0;
        Pixel* const out = canvas.row(at) + at.x;
        if (!nibbles) {
          for (std::size_t k = 0; k < inside; ++k) out[k] = palette[in[k]];
        } else {
          for (std::size_t k = 0; k < inside; ++k) {
            out[k] = palette[k % 2 == 0 ? in[k / 2] >> 4 : in[k / 2] & 0x0Fu];
          }
        }
        at.x += inside;
        if (in.size() < stored) return cut();
        break;
      }
    }
  }
  return end(RunLengthEnd::Complete);
}

}  // namespace bmp_detail

}  // namespace pixelvane
