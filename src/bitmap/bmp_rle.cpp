#include "bmp_rle.h"

#include <algorithm>
#include <array>

namespace bmp_detail {
namespace {

// Codes are read a byte at a time from a buffer filled in blocks.
class CodeReader {
 public:
  explicit CodeReader(ForwardReader& source) : source_(source) {}

  // The next byte, or -1 once the data has ended.
  int next() {
    if (at_ == filled_) {
      if (ended_) return -1;
      filled_ = source_.read(buffer_.data(), buffer_.size());
      at_ = 0;
      if (filled_ < buffer_.size()) ended_ = true;
      if (filled_ == 0) return -1;
    }
    ++consumed_;
    return buffer_[at_++];
  }

  std::uint64_t consumed() const { return consumed_; }

 private:
  ForwardReader& source_;
  std::array<std::uint8_t, 1u << 16> buffer_{};
  std::size_t filled_ = 0;
  std::size_t at_ = 0;
  std::uint64_t consumed_ = 0;
  bool ended_ = false;
};

// The position of the next pixel; y counts rows from the bottom, x stops at
// the width, past which every pixel is dropped.
struct Position {
  std::size_t x = 0;
  std::size_t y = 0;
};

}  // namespace

RunLengthEnd decodeRunLength(ForwardReader& source, std::uint16_t bitCount,
                             const Palette& palette, Pixel* picture, std::size_t width,
                             std::size_t height) {
  CodeReader codes(source);
  Position at;
  const bool nibbles = bitCount == 4;
  const auto cut = [&codes] {
    return codes.consumed() == 0 ? RunLengthEnd::NoCodes : RunLengthEnd::Cut;
  };
  // The row the position is in, counted from the top of the picture.
  const auto rowStart = [&] { return picture + (height - 1 - at.y) * width; };

  while (at.y < height) {
    const int first = codes.next();
    if (first < 0) return cut();
    const int second = codes.next();
    if (second < 0) return cut();
    if (first > 0) {
      // A run: `first` pixels of one index, or of two alternating nibbles.
      const auto count = static_cast<std::size_t>(first);
      const std::size_t inside = at.x < width ? std::min(count, width - at.x) : 0;
      Pixel* out = rowStart() + at.x;
      if (!nibbles) {
        std::fill_n(out, inside, palette[static_cast<std::size_t>(second)]);
      } else {
        const Pixel pair[2] = {palette[static_cast<unsigned>(second) >> 4],
                               palette[static_cast<unsigned>(second) & 0x0Fu]};
        for (std::size_t k = 0; k < inside; ++k) out[k] = pair[k & 1u];
      }
      at.x = std::min(at.x + count, width);
      continue;
    }
    switch (second) {
      case 0:  // end of line
        at.x = 0;
        ++at.y;
        break;
      case 1:  // end of bitmap
        return RunLengthEnd::Complete;
      case 2: {  // delta: right by dx, up by dy rows
        const int dx = codes.next();
        if (dx < 0) return cut();
        const int dy = codes.next();
        if (dy < 0) return cut();
        at.x = std::min(at.x + static_cast<std::size_t>(dx), width);
        at.y += static_cast<std::size_t>(dy);
        break;
      }
      default: {  // an absolute run of `second` indices, padded to an even byte count
        const auto count = static_cast<std::size_t>(second);
        const std::size_t bytes = nibbles ? (count + 1) / 2 : count;
        // Pixels past the last column are dropped; the position stays at
        // the row's end.
        Pixel* out = rowStart();
        std::size_t pixel = 0;
        for (std::size_t n = 0; n < bytes + bytes % 2; ++n) {
          const int byte = codes.next();
          if (byte < 0) return cut();
          if (n >= bytes) continue;  // the padding byte
          const auto value = static_cast<unsigned>(byte);
          if (!nibbles) {
            if (at.x < width) out[at.x++] = palette[value];
            continue;
          }
          for (const unsigned index : {value >> 4, value & 0x0Fu}) {
            if (pixel++ == count) break;
            if (at.x < width) out[at.x++] = palette[index];
          }
        }
        break;
      }
    }
  }
  return RunLengthEnd::Complete;
}

}  // namespace bmp_detail
