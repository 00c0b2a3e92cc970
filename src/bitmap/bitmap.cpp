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
#include "bmp_report.h"
#include "bmp_rle.h"
#include "bmp_rows.h"
#include "bmp_source.h"
#include "pixel_memory.h"

namespace pixelvane {

bool bitmapWarnings = true;

namespace {

using bmp_detail::BmpHeader;
using bmp_detail::ForwardReader;

// Rows are read in batches of about this many bytes: few stream calls, and a
// buffer that stays in cache.
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

void report(std::ostream& diagnostics, const bmp_detail::LoadFacts& facts) {
  if (!bitmapWarnings) return;
  const std::string line = bmp_detail::diagnosticLine(facts);
  if (!line.empty()) diagnostics << line << std::flush;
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

// Reads the stored rows into `picture` (top row first): bottom row first, or
// top row first in a top-down file. Stops at the first row that is not
// present in full and returns how many rows were decoded; the rows stored
// after it are left as they were.
std::size_t readRows(ForwardReader& source, const BmpHeader& header,
                     const bmp_detail::RowDecoder& decoder, Pixel* picture) {
  const auto width = static_cast<std::size_t>(header.width);
  const std::size_t height = header.rows();
  const auto rowAt = [&](std::size_t stored) {
    return picture + (header.topDown() ? stored : height - 1 - stored) * width;
  };
  const auto rowBytes = static_cast<std::size_t>(bmp_detail::storedRowBytes(header));
  const std::size_t rowsPerChunk = std::clamp<std::size_t>(kChunkBytes / rowBytes, 1, height);
  const std::size_t bufferBytes = std::min(rowsPerChunk * rowBytes, kChunkBytes);
  const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(bufferBytes);

  std::size_t done = 0;
  if (rowBytes > kChunkBytes) {
    while (done < height && readWideRow(source, header, decoder, buffer.get(), rowAt(done))) {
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
      decoder.decode(buffer.get() + r * rowBytes, rowAt(done + r), width);
    }
    done += complete;
    if (got < wanted) break;
  }
  return done;
}

// Reads the headers into `facts` and checks them: Complete when they
// describe a picture this reader loads within `facts.maxPixels`.
BitmapResult readHeaders(ForwardReader& source, bmp_detail::LoadFacts& facts) {
  using namespace bmp_detail;
  std::array<std::uint8_t, kHeadersSize> head{};
  std::size_t got = source.read(head.data(), 2);
  if (got == 2 && !hasSignature(head.data())) return BitmapResult::NotABitmap;
  got += source.read(head.data() + got, kKindBytes - got);
  std::size_t needed = kHeadersSize;
  if (got == kKindBytes) {
    const std::uint32_t infoSize = readU32(head.data() + kFileHeaderSize);
    needed = headerBytesNeeded(headerKind(infoSize), infoSize);
  }
  if (got < needed) got += source.read(head.data() + got, needed - got);
  if (got < needed) {
    facts.headerBytesRead = got;
    facts.headerBytesNeeded = needed;
    return BitmapResult::ShortHeader;
  }
  facts.header = parseHeaders(head.data());
  return headerProblem(facts.header, facts.maxPixels);
}

}  // namespace

std::uint64_t announcedPixels(std::istream& in, const BitmapLoadOptions& options) {
  bmp_detail::LoadFacts facts;
  facts.maxPixels = options.maxPixels;
  ForwardReader source(in);
  if (readHeaders(source, facts) != BitmapResult::Complete) return 0;
  return static_cast<std::uint64_t>(facts.header.width) * facts.header.rows();
}

Bitmap::Bitmap() { reset(); }

Bitmap::Bitmap(const Bitmap& other) : width_(other.width_), height_(other.height_) {
  if (!other.pixels_) return;  // moved from
  const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  if (!allocate(count)) throw std::bad_alloc();
  std::copy_n(other.pixels_.get(), count, pixels_.get());
}

Bitmap& Bitmap::operator=(const Bitmap& other) {
  if (this != &other) *this = Bitmap(other);
  return *this;
}

void Bitmap::FreePixels::operator()(Pixel* pixels) const noexcept {
  bmp_detail::freePixels(pixels);
}

bool Bitmap::allocate(std::size_t count) {
  pixels_.reset();
  pixels_.reset(bmp_detail::allocatePixels(count));
  return pixels_ != nullptr;
}

void Bitmap::reset() {
  width_ = 1;
  height_ = 1;
  // A fresh buffer, so a large old picture's memory goes.
  if (!allocate(1)) throw std::bad_alloc();
  pixels_.get()[0] = Pixel{};
}

bool Bitmap::readFromFile(const std::filesystem::path& name) {
  return readFromFile(name, std::cout);
}

bool Bitmap::readFromFile(const std::filesystem::path& name, std::ostream& diagnostics) {
  return isLoaded(loadFile(name, diagnostics));
}

bool Bitmap::readFromStream(std::istream& in, std::ostream& diagnostics) {
  return isLoaded(load(in, diagnostics));
}

BitmapResult Bitmap::loadFile(const std::filesystem::path& name, std::ostream& diagnostics,
                              const BitmapLoadOptions& options) {
  std::ifstream in(name, std::ios::binary);
  if (!in.is_open()) {
    reset();
    bmp_detail::LoadFacts facts;
    facts.result = BitmapResult::CannotOpen;
    facts.fileName = name.string();
    report(diagnostics, facts);
    return facts.result;
  }
  return load(in, diagnostics, options);
}

BitmapResult Bitmap::load(std::istream& in, std::ostream& diagnostics,
                          const BitmapLoadOptions& options) {
  using namespace bmp_detail;

  LoadFacts facts;
  facts.maxPixels = options.maxPixels;
  // Every load ends here, and every result but Complete is explained. A file
  // without "BM" (a text file typed by mistake) is refused before anything
  // of the picture is touched, so the picture loaded before stays. Every
  // later failure has begun to replace the picture and resets it to the
  // start-up picture instead, so that no half-loaded one is ever kept.
  const auto finish = [&](BitmapResult result) {
    facts.result = result;
    if (!isLoaded(result) && result != BitmapResult::NotABitmap) reset();
    report(diagnostics, facts);
    return result;
  };

  ForwardReader source(in);
  if (const BitmapResult problem = readHeaders(source, facts); problem != BitmapResult::Complete) {
    return finish(problem);
  }
  const BmpHeader& header = facts.header;

  const auto width = static_cast<std::size_t>(header.width);
  const std::size_t height = header.rows();
  const DataLayout layout = layoutOf(header);
  try {
    // The masks and the palette come before the pixel data. When the file
    // ends inside them, the picture is left white.
    bool preludeRead = true;
    ColourMasks masks = defaultMasks();
    if (layout.maskBytes > 0) {
      std::array<std::uint8_t, kMaskBytesWithAlpha> fields{};
      source.skipTo(kMaskOffset);
      preludeRead = source.read(fields.data(), layout.maskBytes) == layout.maskBytes;
      if (preludeRead) {
        masks = masksFromFields(fields.data());
        facts.masks = maskFieldsFrom(fields.data(), layout.maskBytes / 4);
        if (header.bitCount == 32 && !masksAreSound(facts.masks)) {
          return finish(BitmapResult::BrokenMasks);
        }
      }
    }
    Palette palette = paletteFrom(nullptr, 0);
    if (preludeRead && layout.paletteEntries > 0) {
      std::array<std::uint8_t, std::size_t{256} * 4> entries{};
      const std::size_t bytes = std::size_t{layout.paletteEntries} * layout.paletteEntryBytes;
      source.skipTo(layout.paletteOffset);
      preludeRead = source.read(entries.data(), bytes) == bytes;
      if (preludeRead) {
        palette = paletteFrom(entries.data(), layout.paletteEntries, layout.paletteEntryBytes);
      }
    }

    // Lets go of the old picture before asking for the new one.
    if (!allocate(width * height)) return finish(BitmapResult::OutOfMemory);
    width_ = header.width;
    height_ = static_cast<int>(height);
    Pixel* const picture = pixels_.get();

    if (!preludeRead) {
      std::fill_n(picture, width * height, Pixel{});
      return finish(BitmapResult::Truncated);
    }
    source.skipTo(layout.pixelOffset);
    if (header.runLength()) {
      // Pixels the codes never set are made white as the codes pass them.
      const RunLengthEnd end =
          decodeRunLength(source, header.bitCount, palette, picture, width, height);
      facts.reachedPixels = end == RunLengthEnd::Cut;
      return finish(end == RunLengthEnd::Complete ? BitmapResult::Complete
                                                  : BitmapResult::Truncated);
    }
    const RowDecoder decoder = header.bitCount == 32 && header.bitFields()
                                   ? RowDecoder(palette, facts.masks)
                                   : RowDecoder(header.bitCount, palette, masks);
    const std::size_t rowsRead = readRows(source, header, decoder, picture);
    // Rows stored after the first incomplete one read as white with Alpha 0:
    // the top ones of a bottom-up file, the bottom ones of a top-down file.
    Pixel* const missing = header.topDown() ? picture + rowsRead * width : picture;
    std::fill_n(missing, (height - rowsRead) * width, Pixel{});
    if (rowsRead == height) return finish(BitmapResult::Complete);
    facts.rowsRead = rowsRead;
    facts.reachedPixels = rowsRead > 0 || source.offset() > layout.pixelOffset;
    return finish(BitmapResult::Truncated);
  } catch (const std::bad_alloc&) {
    return finish(BitmapResult::OutOfMemory);
  } catch (const std::length_error&) {
    // Standard containers throw length_error, not bad_alloc, when asked for
    // more than they can ever hold. The pixel buffer reports a failed
    // allocation by its result instead, but a size taken from the headers
    // that reaches a container must end the same way: as out of memory.
    return finish(BitmapResult::OutOfMemory);
  }
}

}  // namespace pixelvane
