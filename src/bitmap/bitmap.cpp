#include "bitmap.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "bmp_header.h"
#include "bmp_rows.h"
#include "bmp_source.h"

bool bitmapWarnings = true;

namespace {

using bmp_detail::BmpHeader;
using bmp_detail::ForwardReader;

// Rows are read in batches of about this many bytes: few stream calls, and a
// buffer that stays in cache.
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

void report(std::ostream& diagnostics, const std::string& text) {
  if (bitmapWarnings) diagnostics << "BMP error: " << text << '\n' << std::flush;
}

// Reads one stored row wider than a chunk in pieces of whole pixels that
// start on byte boundaries, so the buffer stays at a chunk whatever the
// width. False when the row, padding included, is not present in full.
bool readWideRow(ForwardReader& source, const BmpHeader& header,
                 const bmp_detail::RowDecoder& decoder, std::uint8_t* buffer, Pixel* out) {
  const auto width = static_cast<std::size_t>(header.width);
  const std::size_t bits = header.bitCount;
  const auto rowBytes = static_cast<std::size_t>(bmp_detail::storedRowBytes(header));
  const std::size_t piecePixels = kChunkBytes * 8 / bits / 8 * 8;
  std::size_t consumed = 0;
  for (std::size_t x = 0; x < width; x += piecePixels) {
    const std::size_t pixels = std::min(piecePixels, width - x);
    const std::size_t bytes = (pixels * bits + 7) / 8;
    if (source.read(buffer, bytes) < bytes) return false;
    decoder.decode(buffer, out + x, pixels);
    consumed += bytes;
  }
  const std::size_t padding = rowBytes - consumed;
  return source.read(buffer, padding) == padding;
}

// Reads the stored rows, bottom row first, into `picture` (top row first).
// Stops at the first row that is not present in full and returns how many rows
// were decoded; the rows above it are left as they were.
std::size_t readRows(ForwardReader& source, const BmpHeader& header,
                     const bmp_detail::RowDecoder& decoder, Pixel* picture) {
  const auto width = static_cast<std::size_t>(header.width);
  const auto height = static_cast<std::size_t>(header.height);
  const auto rowBytes = static_cast<std::size_t>(bmp_detail::storedRowBytes(header));
  const std::size_t rowsPerChunk = std::clamp<std::size_t>(kChunkBytes / rowBytes, 1, height);
  const std::size_t bufferBytes = std::min(rowsPerChunk * rowBytes, kChunkBytes);
  const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(bufferBytes);

  std::size_t done = 0;
  if (rowBytes > kChunkBytes) {
    while (done < height &&
           readWideRow(source, header, decoder, buffer.get(), picture + (height - 1 - done) * width)) {
      ++done;
    }
    return done;
  }
  while (done < height) {
    const std::size_t rows = std::min(rowsPerChunk, height - done);
    const std::size_t wanted = rows * rowBytes;
    const std::size_t got = source.read(buffer.get(), wanted);
    const std::size_t complete = got / rowBytes;
    for (std::size_t r = 0; r < complete; ++r) {
      const std::size_t fromTop = height - 1 - (done + r);
      decoder.decode(buffer.get() + r * rowBytes, picture + fromTop * width, width);
    }
    done += complete;
    if (got < wanted) break;
  }
  return done;
}

}  // namespace

Bitmap::Bitmap() { reset(); }

void Bitmap::reset() {
  width_ = 1;
  height_ = 1;
  // A fresh buffer, so a large old picture's memory goes.
  if (!pixels_.allocate(1)) throw std::bad_alloc();
  pixels_.data()[0] = Pixel{};
}

bool Bitmap::readFromFile(const std::filesystem::path& name) {
  return readFromFile(name, std::cout);
}

bool Bitmap::readFromFile(const std::filesystem::path& name, std::ostream& diagnostics) {
  std::ifstream in(name, std::ios::binary);
  if (!in.is_open()) {
    reset();
    report(diagnostics, "cannot open \"" + name.string() + "\" for reading");
    return false;
  }
  return readFromStream(in, diagnostics);
}

bool Bitmap::readFromStream(std::istream& in, std::ostream& diagnostics) {
  using namespace bmp_detail;

  ForwardReader source(in);
  std::array<std::uint8_t, kHeadersSize> head{};
  std::size_t got = source.read(head.data(), 2);
  if (got == 2 && !hasSignature(head.data())) {
    // Not a bitmap at all (a text file typed by mistake): refused before
    // anything of the picture is touched, so the picture loaded before stays.
    // Every later failure has begun to replace the picture and resets it to
    // the start-up picture instead, so that no half-loaded one is ever kept.
    report(diagnostics, "not a bitmap file (no \"BM\" signature)");
    return false;
  }
  got += source.read(head.data() + got, kHeadersSize - got);
  if (got < kHeadersSize) {
    reset();
    report(diagnostics, "file too short for the bitmap headers (" + std::to_string(got) +
                            " of " + std::to_string(kHeadersSize) + " bytes)");
    return false;
  }

  const BmpHeader header = parseHeaders(head);
  if (const std::string problem = headerProblem(header, maxPixels); !problem.empty()) {
    reset();
    report(diagnostics, problem);
    return false;
  }

  const auto width = static_cast<std::size_t>(header.width);
  const auto height = static_cast<std::size_t>(header.height);
  const DataLayout layout = layoutOf(header);
  std::size_t rowsRead = 0;
  bool reachedPixels = false;
  const auto outOfMemory = [&] {
    reset();
    report(diagnostics, "not enough memory for a picture of " + std::to_string(width) + " x " +
                            std::to_string(height) + " pixels");
    return false;
  };
  try {
    // Lets go of the old picture before asking for the new one. Rows that
    // are not decoded are made white below.
    if (!pixels_.allocate(width * height)) return outOfMemory();

    ColourMasks masks = defaultMasks();
    Palette palette = paletteFrom(nullptr, 0);
    bool preludeRead = true;
    if (layout.hasMasks) {
      std::array<std::uint8_t, kMaskBytes> fields{};
      source.skipTo(kMaskOffset);
      preludeRead = source.read(fields.data(), fields.size()) == fields.size();
      if (preludeRead) masks = masksFromFields(fields.data());
    }
    if (preludeRead && layout.paletteEntries > 0) {
      std::array<std::uint8_t, 256 * kPaletteEntryBytes> entries{};
      const std::size_t bytes = std::size_t{layout.paletteEntries} * kPaletteEntryBytes;
      source.skipTo(layout.paletteOffset);
      preludeRead = source.read(entries.data(), bytes) == bytes;
      if (preludeRead) palette = paletteFrom(entries.data(), layout.paletteEntries);
    }
    if (preludeRead) {
      source.skipTo(layout.pixelOffset);
      const RowDecoder decoder(header.bitCount, palette, masks);
      rowsRead = readRows(source, header, decoder, pixels_.data());
      reachedPixels = rowsRead > 0 || source.offset() > layout.pixelOffset;
    }
  } catch (const std::bad_alloc&) {
    return outOfMemory();
  } catch (const std::length_error&) {
    // Standard containers throw length_error, not bad_alloc, when asked for
    // more than they can ever hold. The pixel buffer reports a failed
    // allocation by its result instead, but a size taken from the headers
    // that reaches a container must end the same way: as out of memory.
    return outOfMemory();
  }

  width_ = header.width;
  height_ = header.height;
  // Rows are decoded bottom up, so those missing from a short file are the
  // top ones; they read as white with Alpha 0.
  std::fill_n(pixels_.data(), (height - rowsRead) * width, Pixel{});
  if (rowsRead < height) {
    if (reachedPixels) {
      report(diagnostics, "pixel data ends after " + std::to_string(rowsRead) + " of " +
                              std::to_string(height) + " rows; the rows above are left white");
    } else {
      report(diagnostics, "file ends before the pixel data; the picture is left white");
    }
  }
  return true;
}
