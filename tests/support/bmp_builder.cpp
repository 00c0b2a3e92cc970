/*
 * Turns pixel rows, or palette indices, into the bytes of a bitmap file held in a growing vector.
 * The encoders put the stored rows and sizes into a BmpLayout, and build lays out headers, masks,
 * palette and pixels in file order, then patches the two fields whose values depend on the
 * finished layout. Numbers go out low byte first through shifts, so the result does not depend on
 * the host's byte order. Rows are checked before they are stored, and bad input throws
 * std::invalid_argument.
 */
#include "bmp_builder.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>

namespace pixelvane {

namespace testbmp {
namespace {

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFFu));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xFFu));
  }
}

// Takes pixel rows and index rows alike. Refusing empty and ragged input keeps the width at 1 or
// more, so the stride is never zero when flipRows divides by it.
std::size_t widthOf(const auto& rows) {
  if (rows.empty() || rows.front().empty()) {
    throw std::invalid_argument("testbmp: a picture needs at least one pixel");
  }
  const std::size_t width = rows.front().size();
  for (const auto& row : rows) {
    if (row.size() != width) throw std::invalid_argument("testbmp: rows of different lengths");
  }
  return width;
}

// The limit keeps the cast from giving a negative number, which as a height would mean top-down
// rows.
std::int32_t toInt32(std::size_t n) {
  if (n > 0x7FFFFFFFu) throw std::invalid_argument("testbmp: picture too large");
  return static_cast<std::int32_t>(n);
}

std::uint8_t byte(std::uint32_t v) { return static_cast<std::uint8_t>(v & 0xFFu); }

}  // namespace

std::vector<std::uint8_t> build(const BmpLayout& plan) {
  std::vector<std::uint8_t> out;
  // File header; bfSize is patched once the length is known.
  out.push_back('B');
  out.push_back('M');
  put32(out, 0);
  put32(out, 0);  // two reserved 16-bit fields
  put32(out, 0);  // bfOffBits, patched below

  const bool core = plan.infoSize == 12;
  put32(out, plan.infoSize);
  if (core) {
    // The core header's fields keep only the low 16 bits: a width of 65537 is written as 1.
    put16(out, static_cast<std::uint16_t>(plan.width));
    put16(out, static_cast<std::uint16_t>(plan.height));
    put16(out, 1);
    put16(out, plan.bitCount);
  } else {
    // Info header, 40 bytes at least, or an OS/2 2.x one cut short.
    put32(out, static_cast<std::uint32_t>(plan.width));
    put32(out, static_cast<std::uint32_t>(plan.height));
    put16(out, 1);
    put16(out, plan.bitCount);
    put32(out, plan.compression);
    put32(out, static_cast<std::uint32_t>(plan.pixelData.size()));
    put32(out, 2835);
    put32(out, 2835);
    put32(out, static_cast<std::uint32_t>(plan.palette.size()));
    put32(out, 0);
    const bool cutShort = plan.infoSize >= 16 && plan.infoSize < 40;
    // The 14 bytes are the file header. The 54 bytes written so far are cut to 34 for an infoSize
    // of 20, and grow with zeros to 122 for one of 108.
    out.resize(14 + (cutShort ? plan.infoSize : std::max<std::size_t>(plan.infoSize, 40)), 0);
  }

  if (!core && (plan.compression == 3 || plan.compression == 6)) {
    // After a 40-byte header this grows the file from 54 to 66 bytes; in a longer header the size
    // stays and the masks overwrite its zeros.
    out.resize(std::max<std::size_t>(out.size(), 54 + 12), 0);
    for (std::size_t n = 0; n < 3; ++n) setU32(out, 54 + 4 * n, plan.masks[n]);
  }
  // Depends on the mask alone, not on the compression; bytes 54 to 65 stay zero if no colour masks
  // were written.
  if (plan.alphaMask) {
    out.resize(std::max<std::size_t>(out.size(), 66 + 4), 0);
    setU32(out, 66, *plan.alphaMask);
  }
  for (const auto& entry : plan.palette) {
    out.insert(out.end(), entry.begin(), entry.begin() + (core ? 3 : 4));
  }

  // Must be read before the pixels are appended, while the size is still where they will start.
  const std::uint32_t offBits = plan.offBits.value_or(static_cast<std::uint32_t>(out.size()));
  // Only ever grows: resizing to a smaller offset would cut off headers already written.
  if (offBits > out.size()) out.resize(offBits, 0);
  out.insert(out.end(), plan.pixelData.begin(), plan.pixelData.end());

  setU32(out, 2, static_cast<std::uint32_t>(out.size()));
  setU32(out, 10, offBits);
  return out;
}

std::size_t rowBytes(std::int32_t width, std::uint16_t bitCount) {
  // Rounds up to whole 32-bit words: 3 pixels at 24 bits are 72 bits, so 3 words or 12 bytes, 3 of
  // them padding. Widening before the multiplication keeps a large width from overflowing.
  const auto bits = static_cast<std::size_t>(width) * bitCount;
  return (bits + 31) / 32 * 4;
}

namespace {

// Reverses the order of the stored rows of `stride` bytes each.
void flipRows(std::vector<std::uint8_t>& stored, std::size_t stride) {
  // Swaps each row with its mirror from the other end; the middle row of an odd count stays put.
  const std::size_t count = stored.size() / stride;
  for (std::size_t r = 0; r < count / 2; ++r) {
    std::swap_ranges(stored.begin() + static_cast<std::ptrdiff_t>(r * stride),
                     stored.begin() + static_cast<std::ptrdiff_t>((r + 1) * stride),
                     stored.begin() + static_cast<std::ptrdiff_t>((count - 1 - r) * stride));
  }
}

}  // namespace

std::vector<std::uint8_t> storeRows(const std::vector<std::vector<Rgba>>& rows,
                                    std::uint16_t bitCount, bool topDown) {
  if (bitCount != 16 && bitCount != 24 && bitCount != 32) {
    throw std::invalid_argument("testbmp: storeRows takes 16, 24 or 32 bits");
  }
  const std::size_t stride = rowBytes(toInt32(widthOf(rows)), bitCount);
  std::vector<std::uint8_t> out;
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    const std::size_t start = out.size();
    for (const Rgba& p : *row) {
      if (bitCount == 16) {
        // Red 255, green 128, blue 8 become 31, 16 and 1, packed as 0x7E01 and stored as 01 7E.
        // Alpha is dropped and the top bit stays clear.
        const auto v =
            static_cast<std::uint16_t>(((p.r >> 3) << 10) | ((p.g >> 3) << 5) | (p.b >> 3));
        put16(out, v);
      } else {
        out.push_back(p.b);
        out.push_back(p.g);
        out.push_back(p.r);
        if (bitCount == 32) out.push_back(p.a);
      }
    }
    // Pads with zeros up to the stride, counted from this row's start.
    out.resize(start + stride, 0);
  }
  if (topDown) flipRows(out, stride);
  return out;
}

std::vector<std::uint8_t> storeIndexRows(const std::vector<std::vector<std::uint8_t>>& indices,
                                         std::uint16_t bitCount, bool topDown) {
  if (bitCount != 1 && bitCount != 2 && bitCount != 4 && bitCount != 8) {
    throw std::invalid_argument("testbmp: storeIndexRows takes 1, 2, 4 or 8 bits");
  }
  const std::size_t stride = rowBytes(toInt32(widthOf(indices)), bitCount);
  const unsigned perByte = 8u / bitCount;
  const unsigned limit = 1u << bitCount;
  std::vector<std::uint8_t> out;
  for (auto row = indices.rbegin(); row != indices.rend(); ++row) {
    std::vector<std::uint8_t> stored(stride, 0);
    for (std::size_t x = 0; x < row->size(); ++x) {
      const unsigned index = (*row)[x];
      // A larger index would spill into the bits of neighbouring pixels.
      if (index >= limit) throw std::invalid_argument("testbmp: index too large for the depth");
      const auto slot = static_cast<unsigned>(x % perByte);
      const unsigned shift = 8u - bitCount * (slot + 1);  // leftmost pixel in the high bits
      // The bits are merged with OR, which relies on the row starting as zeros. At 2 bits, pixel 5
      // is slot 1 of byte 1, so index 3 is shifted by 4 and adds 0x30.
      stored[x / perByte] = static_cast<std::uint8_t>(stored[x / perByte] | (index << shift));
    }
    out.insert(out.end(), stored.begin(), stored.end());
  }
  if (topDown) flipRows(out, stride);
  return out;
}

std::vector<std::uint8_t> encode(const std::vector<std::vector<Rgba>>& rows,
                                 std::uint16_t bitCount) {
  BmpLayout plan;
  plan.width = toInt32(widthOf(rows));
  // Stays positive, matching the bottom-up order storeRows uses by default.
  plan.height = toInt32(rows.size());
  plan.bitCount = bitCount;
  plan.pixelData = storeRows(rows, bitCount);
  return build(plan);
}

std::vector<std::uint8_t> encodeIndexed(const std::vector<std::vector<std::uint8_t>>& indices,
                                        std::uint16_t bitCount,
                                        const std::vector<std::array<std::uint8_t, 4>>& palette) {
  BmpLayout plan;
  plan.width = toInt32(widthOf(indices));
  plan.height = toInt32(indices.size());
  plan.bitCount = bitCount;
  plan.palette = palette;
  plan.pixelData = storeIndexRows(indices, bitCount);
  return build(plan);
}

void setU16(std::vector<std::uint8_t>& file, std::size_t offset, std::uint16_t value) {
  // The checked access throws std::out_of_range past the end, so a patch never lengthens the file.
  file.at(offset) = byte(value);
  file.at(offset + 1) = byte(static_cast<std::uint32_t>(value) >> 8);
}

void setU32(std::vector<std::uint8_t>& file, std::size_t offset, std::uint32_t value) {
  for (std::size_t n = 0; n < 4; ++n) file.at(offset + n) = byte(value >> (8 * n));
}

std::vector<std::uint8_t> patternSquare(std::size_t side) {
  std::vector<std::vector<Rgba>> rows(side, std::vector<Rgba>(side));
  for (std::size_t y = 0; y < side; ++y) {
    for (std::size_t x = 0; x < side; ++x) {
      // Each channel keeps the low 8 bits, so the pattern wraps every 256 pixels: x = 300 gives
      // red 44.
      rows[y][x] = {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                    static_cast<std::uint8_t>(x ^ y), 0};
    }
  }
  return encode(rows, 24);
}

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing first flushes the buffer, so the one check below catches a failed open, write or
  // flush.
  out.close();
  if (!out) throw std::runtime_error("testbmp: cannot write " + path.string());
}

}  // namespace testbmp

}  // namespace pixelvane
