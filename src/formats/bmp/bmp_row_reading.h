// How stored rows are read: in batches of about a chunk, and a row wider
// than a chunk in pieces, so that the reader's buffer stays at a chunk
// whatever the width. Shared by the whole load, which reads forward, and
// the rows handed over one band at a time, which read at offsets.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "bmp_header.h"
#include "bmp_rows.h"
#include "picture.h"

namespace pixelvane::bmp_detail {

// Rows are read in batches of about this many bytes: few reads, and a
// buffer that stays in cache.
inline constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

// Reads one stored row wider than a chunk through `read(buffer, count)`,
// which gives the row's next `count` bytes and returns how many arrived, in
// pieces of whole pixels that start on byte boundaries, into `out`. False
// when the row, padding included, is not present in full.
template <typename Read>
bool readWideRow(Read&& read, const BmpHeader& header, const RowDecoder& decoder,
                 std::uint8_t* buffer, Pixel* out) {
  const auto width = static_cast<std::size_t>(header.width);
  const std::size_t bits = header.bitCount;
  const auto rowBytes = static_cast<std::size_t>(storedRowBytes(header));
  const std::size_t piecePixels = kChunkBytes * 8 / bits / 8 * 8;
  std::size_t consumed = 0;
  for (std::size_t x = 0; x < width; x += piecePixels) {
    const std::size_t pixels = std::min(piecePixels, width - x);
    const std::size_t bytes = (pixels * bits + 7) / 8;
    if (read(buffer, bytes) < bytes) return false;
    decoder.decode(buffer, out + x, pixels);
    consumed += bytes;
  }
  const std::size_t padding = rowBytes - consumed;
  return read(buffer, padding) == padding;
}

}  // namespace pixelvane::bmp_detail
