/*
 * Writes PNG files byte by byte, without a PNG or zlib library, so that tests control each field.
 * Samples pass from encode through scanlines, which adds filter bytes and Adam7 order, into a
 * plan; build then wraps the plan's raw bytes in a zlib stream, splits it into IDAT chunks and
 * frames everything with lengths and checksums. Header values are not validated, so a plan can
 * also describe a file that a reader must refuse. chunkOffsets goes the other way and finds the
 * chunks of a finished file.
 */
#include "png_builder.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace pixelvane {

namespace testpng {

namespace {

void put32(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The Adam7 passes: first column, first row, column step, row step.
constexpr std::array<std::array<std::uint32_t, 4>, 7> kPasses = {{
    {0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};

// One scanline of the pixels of `row` at columns first, first + step, ...
void appendScanline(Bytes& out, const std::vector<std::vector<std::uint16_t>>& row,
                    std::size_t first, std::size_t step, std::uint8_t bitDepth) {
  // Filter type 0: the bytes that follow are the samples themselves.
  out.push_back(0);
  unsigned bits = 0;
  unsigned filled = 0;
  for (std::size_t x = first; x < row.size(); x += step) {
    for (const std::uint16_t sample : row[x]) {
      if (bitDepth == 16) {
        out.push_back(static_cast<std::uint8_t>(sample >> 8));
        out.push_back(static_cast<std::uint8_t>(sample));
      } else if (bitDepth == 8) {
        out.push_back(static_cast<std::uint8_t>(sample));
      } else {
        // Samples are packed from the high bit down. Depths 1, 2 and 4 divide 8, so filled reaches
        // exactly 8 and no sample straddles two bytes.
        bits = bits << bitDepth | (sample & ((1U << bitDepth) - 1));
        filled += bitDepth;
        if (filled == 8) {
          out.push_back(static_cast<std::uint8_t>(bits));
          bits = 0;
          filled = 0;
        }
      }
    }
  }
  // Moves a partial last byte up to the high bits: three 2-bit samples 1, 2, 3 make 011011,
  // written as 01101100, or 0x6C.
  if (filled > 0) out.push_back(static_cast<std::uint8_t>(bits << (8 - filled)));
}

}  // namespace

// Types 0 (grey) and 3 (palette index) have one sample a pixel, and an unknown type also falls to
// one.
std::size_t samplesPerPixel(std::uint8_t colourType) {
  switch (colourType) {
    case 2:
      return 3;
    case 4:
      return 2;
    case 6:
      return 4;
    default:
      return 1;
  }
}

// The colour type is not consulted: the number of samples held in each pixel decides how much is
// written.
Bytes scanlines(const Samples& samples, std::uint8_t bitDepth, std::uint8_t /*colourType*/,
                bool interlace) {
  Bytes out;
  if (!interlace) {
    for (const auto& row : samples) appendScanline(out, row, 0, 1, bitDepth);
    return out;
  }
  for (const auto& pass : kPasses) {
    const std::size_t width = samples.empty() ? 0 : samples[0].size();
    // Without this, a narrow picture would get lone filter bytes. At 3 x 3, pass 2 starts at
    // column 4 and is skipped here, while pass 3 starts at row 4 and its loop does not run.
    if (pass[0] >= width) continue;  // an empty pass has no scanlines at all
    for (std::size_t y = pass[1]; y < samples.size(); y += pass[3]) {
      appendScanline(out, samples[y], pass[0], pass[2], bitDepth);
    }
  }
  return out;
}

// Stored blocks hold at most 65535 bytes, so 70000 bytes become blocks of 65535 and 4465, the
// second marked as last. The result is the input plus 5 bytes a block and 6 for the zlib header
// and checksum.
Bytes zlibStored(const Bytes& raw) {
  Bytes out = {0x78, 0x01};
  constexpr std::size_t kMaxBlock = 65535;
  std::size_t at = 0;
  // The body runs once even for empty input, since a deflate stream needs a last block.
  do {
    const std::size_t length = std::min(kMaxBlock, raw.size() - at);
    const bool last = at + length == raw.size();
    out.push_back(last ? 1 : 0);
    // The length goes low byte first, followed by its complement, unlike the big-endian numbers
    // elsewhere in a PNG.
    out.push_back(static_cast<std::uint8_t>(length));
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(~length));
    out.push_back(static_cast<std::uint8_t>(~length >> 8));
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
               raw.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  } while (at < raw.size());
  // Adler-32: for bytes 1, 2 a goes 1, 2, 4 and b goes 0, 2, 6, giving 0x00060004.
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  put32(out, b << 16 | a);
  return out;
}

// Makes a small stream that expands to a large one: a copy takes 13 bits and yields 258 zeros. For
// 1000 zeros it writes one literal, three copies (775 so far) and 225 more literals.
Bytes zlibZeros(std::size_t count) {
  Bytes out = {0x78, 0x01};
  std::uint32_t bits = 0;
  unsigned filled = 0;
  const auto putBits = [&](std::uint32_t value, unsigned n) {  // low bit first
    for (unsigned k = 0; k < n; ++k) {
      bits |= ((value >> k) & 1U) << filled;
      if (++filled == 8) {
        out.push_back(static_cast<std::uint8_t>(bits));
        bits = 0;
        filled = 0;
      }
    }
  };
  // Deflate packs numbers from the low bit but Huffman codes from the high bit, so the code is
  // handed to putBits one bit at a time.
  const auto putCode = [&](std::uint32_t code, unsigned n) {  // Huffman codes: high bit first
    for (unsigned k = n; k-- > 0;) putBits(code >> k, 1);
  };
  putBits(1, 1);  // the last block
  putBits(1, 2);  // fixed Huffman codes
  constexpr std::uint32_t kLiteralZero = 0x30;  // 8 bits
  constexpr std::size_t kLongestCopy = 258;
  constexpr std::uint32_t kCopy258 = 0xC5;  // length code 285, 8 bits
  std::size_t made = 0;
  // A copy reaches one byte back, so one literal must come first. With a count of 0 the block
  // holds its end code alone.
  if (count > 0) {
    putCode(kLiteralZero, 8);
    made = 1;
  }
  for (; count - made >= kLongestCopy; made += kLongestCopy) {
    putCode(kCopy258, 8);
    putCode(0, 5);  // distance code 0: one byte back
  }
  for (; made < count; ++made) putCode(kLiteralZero, 8);
  putCode(0, 7);  // end of block
  if (filled > 0) out.push_back(static_cast<std::uint8_t>(bits));
  // Adler-32 of zeros: the sum stays 1, and each byte adds it to the other.
  put32(out, static_cast<std::uint32_t>(count % 65521) << 16 | 1U);
  return out;
}

// The CRC-32 that PNG chunks use, computed bit by bit in reflected form; the four letters "IEND"
// alone give 0xAE426082.
std::uint32_t crc32(const Bytes& bytes) {
  std::uint32_t crc = 0xFFFFFFFFU;
  for (const std::uint8_t byte : bytes) {
    crc ^= byte;
    for (int k = 0; k < 8; ++k) crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xEDB88320U : crc >> 1;
  }
  return ~crc;
}

// The length counts the data alone, while the checksum covers type and data but not the length. A
// chunk is therefore its data plus 12 bytes.
Bytes chunk(const Chunk& c) {
  if (c.type.size() != 4) throw std::invalid_argument("a chunk type has four letters");
  Bytes out;
  put32(out, static_cast<std::uint32_t>(c.data.size()));
  Bytes typed(c.type.begin(), c.type.end());
  typed.insert(typed.end(), c.data.begin(), c.data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  put32(out, crc32(typed));
  return out;
}

Bytes ihdrData(std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth,
               std::uint8_t colourType, std::uint8_t interlace) {
  Bytes out;
  put32(out, width);
  put32(out, height);
  out.insert(out.end(), {bitDepth, colourType, 0, 0, interlace});
  return out;
}

Bytes build(const PngPlan& plan) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const auto append = [&out](const Chunk& c) {
    const Bytes bytes = chunk(c);
    out.insert(out.end(), bytes.begin(), bytes.end());
  };
  append({"IHDR", ihdrData(plan.width, plan.height, plan.bitDepth, plan.colourType,
                           plan.interlace)});
  for (const Chunk& c : plan.before) append(c);
  const Bytes stream = zlibStored(plan.raw);
  const std::size_t pieces = std::max<std::size_t>(plan.idatChunks, 1);
  // Rounds up, so there may be fewer chunks than asked: 20 bytes in 3 pieces give 7, 7 and 6, but
  // 11 bytes in 10 pieces give a size of 2 and 6 chunks. The stream has at least 11 bytes, so the
  // size is not 0 and the loop ends.
  const std::size_t piece = (stream.size() + pieces - 1) / pieces;
  for (std::size_t at = 0; at < stream.size(); at += piece) {
    const std::size_t end = std::min(stream.size(), at + piece);
    append({"IDAT", Bytes(stream.begin() + static_cast<std::ptrdiff_t>(at),
                          stream.begin() + static_cast<std::ptrdiff_t>(end))});
  }
  for (const Chunk& c : plan.after) append(c);
  append({"IEND", {}});
  return out;
}

// The width comes from the first row, so all rows must be equally long. For colour type 3 the
// caller passes the palette chunk in before.
Bytes encode(const Samples& samples, std::uint8_t bitDepth, std::uint8_t colourType,
             bool interlace, std::vector<Chunk> before) {
  PngPlan plan;
  plan.height = static_cast<std::uint32_t>(samples.size());
  plan.width = samples.empty() ? 0 : static_cast<std::uint32_t>(samples[0].size());
  plan.bitDepth = bitDepth;
  plan.colourType = colourType;
  plan.interlace = interlace ? 1 : 0;
  plan.before = std::move(before);
  plan.raw = scanlines(samples, bitDepth, colourType, interlace);
  return build(plan);
}

std::vector<std::size_t> chunkOffsets(const Bytes& file) {
  std::vector<std::size_t> offsets;
  std::size_t at = 8;
  // Stops when no full length and type are left, also after a length that points past the end.
  while (at + 8 <= file.size()) {
    offsets.push_back(at);
    const std::uint32_t length = std::uint32_t{file[at]} << 24 | std::uint32_t{file[at + 1]} << 16 |
                                 std::uint32_t{file[at + 2]} << 8 | file[at + 3];
    at += std::size_t{length} + 12;
  }
  // The closing entry lets neighbouring offsets give a chunk's size: IHDR starts at 8 and the next
  // chunk at 33, so it takes 25 bytes.
  offsets.push_back(file.size());
  return offsets;
}

// Big-endian, as PNG stores its numbers: {0x0102, 3} becomes 01 02 00 03.
Bytes u16s(std::initializer_list<std::uint16_t> values) {
  Bytes out;
  for (const std::uint16_t v : values) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
  }
  return out;
}

}  // namespace testpng

}  // namespace pixelvane
