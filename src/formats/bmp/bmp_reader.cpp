/*
 * Loads a bitmap from a forward-moving source, whole or as rows handed over by bands, and can tell
 * a picture's size from the headers alone. The steps follow file order: readHeaders checks the
 * headers, layoutOf turns them into offsets, readPrelude takes the masks or the palette, and
 * decodePixels gets the memory and decodes run-length codes or stored rows. One BmpFacts travels
 * through the load, carrying the header and masks to later steps and the details reasonText puts
 * into words. Once the headers and masks pass and memory is had, a file that ends early still
 * gives a picture, white where data is missing.
 */
#include "bmp_reader.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

#include "bmp_detail.h"
#include "bmp_header.h"
#include "bmp_rle.h"
#include "bmp_row_reading.h"
#include "bmp_row_source.h"
#include "bmp_rows.h"

namespace pixelvane {

namespace {

using bmp_detail::BmpCause;
using bmp_detail::BmpCode;
using bmp_detail::BmpFacts;
using bmp_detail::BmpHeader;
using bmp_detail::DataLayout;
using bmp_detail::Prelude;

using bmp_detail::kChunkBytes;

// Reads the stored rows into `picture` (top row first): bottom row first, or
// top row first in a top-down file. Stops at the first row that is not
// present in full and returns how many rows were decoded; the rows stored
// after it are left as they were.
std::size_t readRows(ForwardReader& source, const BmpHeader& header,
                     const bmp_detail::RowDecoder& decoder, Pixel* picture) {
  const auto width = static_cast<std::size_t>(header.width);
  const std::size_t height = header.rows();
  // Maps the n-th row in the file to its place in the picture. With 3 rows, stored row 0 goes to
  // picture row 2 in a bottom-up file and to row 0 in a top-down one.
  const auto rowAt = [&](std::size_t stored) {
    return picture + (header.topDown() ? stored : height - 1 - stored) * width;
  };
  const auto rowBytes = static_cast<std::size_t>(bmp_detail::storedRowBytes(header));
  // Needs a header that passed headerProblem: width, bit count and height are then at least 1, so
  // the division and the clamp bounds hold. Three pixels at 24 bits are 72 bits, stored as 12
  // bytes. A row longer than kChunkBytes gives a quotient of 0, raised to 1, and the buffer is
  // then capped at kChunkBytes.
  const std::size_t rowsPerChunk = std::clamp<std::size_t>(kChunkBytes / rowBytes, 1, height);
  const std::size_t bufferBytes = std::min(rowsPerChunk * rowBytes, kChunkBytes);
  const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(bufferBytes);

  std::size_t done = 0;
  // A row that does not fit in the buffer goes through readWideRow one at a time; the first one it
  // reports as not read ends the loop and is not counted.
  if (rowBytes > kChunkBytes) {
    const auto read = [&source](std::uint8_t* dst, std::size_t count) {
      return source.read(dst, count);
    };
    while (done < height &&
           bmp_detail::readWideRow(read, header, decoder, buffer.get(), rowAt(done))) {
      ++done;
    }
    return done;
  }
  while (done < height) {
    const std::size_t rows = std::min(rowsPerChunk, height - done);
    const std::size_t wanted = rows * rowBytes;
    const std::size_t got = source.read(buffer.get(), wanted);
    // Division drops a partial last row: 30 bytes of 12-byte rows count as 2 rows, and the 6 bytes
    // left over are not decoded.
    const std::size_t complete = got / rowBytes;
    for (std::size_t r = 0; r < complete; ++r) {
      decoder.decode(buffer.get() + r * rowBytes, rowAt(done + r), width);
    }
    done += complete;
    if (got < wanted) break;
  }
  return done;
}

}  // namespace

BmpCode bmp_detail::readHeaders(ForwardReader& source, BmpFacts& facts) {
  using namespace bmp_detail;
  std::array<std::uint8_t, kHeadersSize> head{};
  // The first read stops after biSize, because a core header needs just 26 bytes in all and a tiny
  // valid file may hold fewer than the 54 of a Windows header.
  std::size_t got = source.read(head.data(), kKindBytes);
  // Stands when the file ends before biSize is complete, so the reason then names the 54 bytes of
  // the usual headers.
  std::size_t needed = kHeadersSize;
  if (got == kKindBytes) {
    const std::uint32_t infoSize = readU32(head.data() + kFileHeaderSize);
    needed = headerBytesNeeded(headerKind(infoSize), infoSize);
  }
  if (got < needed) got += source.read(head.data() + got, needed - got);
  if (got < needed) {
    facts.headerBytesRead = got;
    facts.headerBytesNeeded = needed;
    return LoadCode::ShortHeader;
  }
  facts.header = parseHeaders(head.data());
  // The caller must have set facts.maxPixels before this point, as the pixel limit is checked here
  // too.
  return headerProblem(facts.header, facts.maxPixels);
}

BmpCode bmp_detail::readPrelude(ForwardReader& source, const DataLayout& layout, BmpFacts& facts,
                                Prelude& prelude) {
  using namespace bmp_detail;
  // layoutOf places masks or a palette, not both: palettes belong to 1 to 8 bits, masks to deeper
  // files. Both offsets lie at or after the end of what readHeaders consumed, so skipTo has no
  // need to go back.
  if (layout.maskBytes > 0) {
    std::array<std::uint8_t, kMaskBytesWithAlpha> fields{};
    source.skipTo(kMaskOffset);
    prelude.complete = source.read(fields.data(), layout.maskBytes) == layout.maskBytes;
    // Complete here means that nothing is refused. With prelude.complete false, decodePixels
    // leaves the picture white and reports Truncated.
    if (!prelude.complete) return LoadCode::Complete;
    prelude.masks = masksFromFields(fields.data());
    // Kept in the facts for two later uses: rowDecoderFor builds the 32-bit decoder from them, and
    // the reason for BrokenMasks prints them.
    facts.masks = maskFieldsFrom(fields.data(), layout.maskBytes / 4);
    if (facts.header.bitCount == 32 && !masksAreSound(facts.masks)) return BmpCause::BrokenMasks;
  }
  if (layout.paletteEntries > 0) {
    // Room for the largest table, 256 entries of 4 bytes; layoutOf caps the entries at 2 to the
    // power of the bit count, so 8 bits is the most that must fit.
    std::array<std::uint8_t, std::size_t{256} * 4> entries{};
    const std::size_t bytes = std::size_t{layout.paletteEntries} * layout.paletteEntryBytes;
    source.skipTo(layout.paletteOffset);
    prelude.complete = source.read(entries.data(), bytes) == bytes;
    if (prelude.complete) {
      prelude.palette =
          paletteFrom(entries.data(), layout.paletteEntries, layout.paletteEntryBytes);
    }
  }
  return LoadCode::Complete;
}

bmp_detail::RowDecoder bmp_detail::rowDecoderFor(const BmpHeader& header, const Prelude& prelude,
                                                 const MaskFields& masks) {
  // Only 32-bit files with bit fields use the mask fields as read, which readPrelude has checked
  // by then. Other depths, 16-bit bit fields among them, go by bit count with the palette and
  // prelude.masks.
  return header.bitCount == 32 && header.bitFields()
             ? RowDecoder(prelude.palette, masks)
             : RowDecoder(header.bitCount, prelude.palette, prelude.masks);
}

namespace {

// Decodes the run-length codes into `pixels`; every pixel is set.
LoadCode decodeRunLengthData(ForwardReader& source, const Prelude& prelude, BmpFacts& facts,
                             std::span<Pixel> pixels) {
  using bmp_detail::RunLengthEnd;
  const BmpHeader& header = facts.header;
  // Pixels the codes never set are made white as the codes pass them.
  const RunLengthEnd end =
      bmp_detail::decodeRunLength(source, header.bitCount, prelude.palette, pixels.data(),
                                  static_cast<std::size_t>(header.width), header.rows());
  // Both early ends give Truncated; this flag separates codes that broke off from data that was
  // not there, which have different reasons.
  facts.reachedPixels = end == RunLengthEnd::Cut;
  return end == RunLengthEnd::Complete ? LoadCode::Complete : LoadCode::Truncated;
}

// Decodes the stored rows into `pixels`; every pixel is set.
LoadCode decodeRowData(ForwardReader& source, const DataLayout& layout, const Prelude& prelude,
                       BmpFacts& facts, std::span<Pixel> pixels) {
  const BmpHeader& header = facts.header;
  const auto width = static_cast<std::size_t>(header.width);
  const std::size_t height = header.rows();
  const bmp_detail::RowDecoder decoder = bmp_detail::rowDecoderFor(header, prelude, facts.masks);
  const std::size_t rowsRead = readRows(source, header, decoder, pixels.data());
  // Rows stored after the first incomplete one read as white with Alpha 0:
  // the top ones of a bottom-up file, the bottom ones of a top-down file.
  Pixel* const missing = header.topDown() ? pixels.data() + rowsRead * width : pixels.data();
  // The memory came unfilled, so this must cover the missing rows exactly, including one that was
  // begun but not finished. With 4 of 10 rows read bottom-up, picture rows 6 to 9 are decoded and
  // rows 0 to 5 are filled.
  std::fill_n(missing, (height - rowsRead) * width, Pixel{});
  if (rowsRead == height) return LoadCode::Complete;
  facts.rowsRead = rowsRead;
  // An offset past the start of the pixel data means that part of the first row was there, even
  // with no complete row.
  facts.reachedPixels = rowsRead > 0 || source.offset() > layout.pixelOffset;
  return LoadCode::Truncated;
}

}  // namespace

BmpCode bmp_detail::decodePixels(ForwardReader& source, const DataLayout& layout,
                                 const Prelude& prelude, BmpFacts& facts, Picture& picture) {
  // The cast to int holds because headerProblem refuses the most negative height, so rows() stays
  // below 2^31.
  std::optional<Picture> made =
      Picture::unfilled(facts.header.width, static_cast<int>(facts.header.rows()));
  if (!made) return LoadCode::OutOfMemory;
  // Handed over before decoding, so that a Truncated load still leaves the caller a picture.
  picture = std::move(*made);
  const std::span<Pixel> pixels = picture.pixels();
  if (!prelude.complete) {
    std::fill(pixels.begin(), pixels.end(), Pixel{});
    return LoadCode::Truncated;
  }
  source.skipTo(layout.pixelOffset);
  if (facts.header.runLength()) return decodeRunLengthData(source, prelude, facts, pixels);
  return decodeRowData(source, layout, prelude, facts, pixels);
}

namespace {

// The load up to the pixel data: headers, masks and palette; Complete when
// the pixels are to be decoded.
BmpCode readPreamble(ForwardReader& source, BmpFacts& facts, DataLayout& layout, Prelude& prelude) {
  if (const BmpCode problem = bmp_detail::readHeaders(source, facts);
      problem != LoadCode::Complete) {
    return problem;
  }
  // The layout is worked out only from a header that passed, since it shifts by the bit count.
  layout = bmp_detail::layoutOf(facts.header);
  return bmp_detail::readPrelude(source, layout, facts, prelude);
}

// The whole load: headers, masks and palette, the picture's memory, the
// pixel data. `picture` gets the new picture as soon as its memory is had.
BmpCode decode(ForwardReader& source, BmpFacts& facts, Picture& picture) {
  DataLayout layout;
  Prelude prelude;
  if (const BmpCode problem = readPreamble(source, facts, layout, prelude);
      problem != LoadCode::Complete) {
    return problem;
  }
  return bmp_detail::decodePixels(source, layout, prelude, facts, picture);
}

}  // namespace

// A head too short for the signature is not ruled out and gives true; testing the size first also
// keeps hasSignature within the bytes given.
bool startsBitmap(std::span<const std::uint8_t> head) {
  return head.size() < kBmpSignatureBytes || bmp_detail::hasSignature(head.data());
}

LoadResult readBmp(ForwardReader& source, const LoadOptions& options) {
  // The front door chose this reader by the file's first bytes.
  assert(source.offset() == 0 && startsBitmap(source.peek(kBmpSignatureBytes)));
  BmpFacts facts;
  facts.maxPixels = options.maxPixels;
  // The two callbacks share `facts`: decoding fills it, and the second stores the final code there
  // before the reason is worded.
  return finishLoad(
      PictureFormat::Bmp, options, [&](Picture& picture) { return decode(source, facts, picture); },
      [&](BmpCode code) {
        facts.result = code;
        return bmp_detail::reasonText(facts);
      });
}

OpenedRows readBmpRows(ForwardReader& source, const LoadOptions& options) {
  assert(source.offset() == 0 && startsBitmap(source.peek(kBmpSignatureBytes)));
  BmpFacts facts;
  facts.maxPixels = options.maxPixels;
  OpenedRows opened;
  opened.whole = finishLoad(
      PictureFormat::Bmp, options,
      [&](Picture& picture) {
        DataLayout layout;
        Prelude prelude;
        if (const BmpCode problem = readPreamble(source, facts, layout, prelude);
            problem != LoadCode::Complete) {
          return problem;
        }
        // When rows are to be had, the load ends here as Complete with `picture` untouched;
        // otherwise the whole picture is decoded as in readBmp.
        opened.rows = bmp_detail::storedRowsOf(source, facts, layout, prelude, options);
        if (opened.rows) return BmpCode(LoadCode::Complete);
        return bmp_detail::decodePixels(source, layout, prelude, facts, picture);
      },
      [&](BmpCode code) {
        facts.result = code;
        return bmp_detail::reasonText(facts);
      });
  // Rows are handed over only from headers that passed.
  if (opened.whole.code != LoadCode::Complete) opened.rows.reset();
  return opened;
}

// Reads no further than the headers. Any refusal, the pixel limit included, gives the default
// AnnouncedSize; a top-down height of -480 is announced as 480.
AnnouncedSize announcedBmpSize(ForwardReader& source, const LoadOptions& options) {
  BmpFacts facts;
  facts.maxPixels = options.maxPixels;
  if (bmp_detail::readHeaders(source, facts) != LoadCode::Complete) return {};
  return {static_cast<std::uint32_t>(facts.header.width), facts.header.rows()};
}

}  // namespace pixelvane
