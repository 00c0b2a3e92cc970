/*
 * Words the reason for a bitmap load's result from the facts gathered on the way. A cause of the
 * reader's own goes to causeText, and a shared code is worded in explain itself. The text relies
 * on the load having stored the matching facts first, such as the byte counts for ShortHeader or
 * the masks for BrokenMasks.
 */
#include "bmp_detail.h"

#include <array>
#include <cstdio>

namespace pixelvane {

namespace bmp_detail {
namespace {

// Gives the height as stored, sign included, for sizes that were refused: rows() has no meaning
// for those.
std::string sizeText(const BmpHeader& h) {
  return std::to_string(h.width) + " x " + std::to_string(h.height);
}

// The picture's size with its true number of rows, for top-down files too.
std::string rowsText(const BmpHeader& h) {
  return std::to_string(h.width) + " x " + std::to_string(h.rows());
}

// Pads to eight digits so that masks line up in width: 0xFF00 becomes 0x0000FF00. The text takes
// 10 characters and a terminator, within the 16 of the buffer.
std::string hex(std::uint32_t value) {
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "0x%08X", value);
  return text.data();
}

// The reason for one of the reader's own causes; empty for None.
std::string causeText(const BmpFacts& f) {
  const BmpHeader& h = f.header;
  // Built before the switch because several causes start with it. The number alone is ambiguous: 4
  // is JPEG in a Windows header and RLE24 in an OS/2 one, so the OS/2 cases add a name.
  std::string compression = "unsupported compression " + std::to_string(h.compression);
  switch (f.result.cause) {
    case BmpCause::None:
      return {};
    case BmpCause::UnsupportedBitCount:
    case BmpCause::SixtyFourBits:
      return "unsupported bit count " + std::to_string(h.bitCount);
    case BmpCause::RunLengthDepth:
      return compression + " (run-length encoding)";
    case BmpCause::TopDownRunLength:
      return "run-length encoded bitmaps cannot store their rows top-down (height " +
             std::to_string(h.height) + ")";
    case BmpCause::BitFieldsDepth:
      return "bit-field compression is supported only at 16 and 32 bits, not at " +
             std::to_string(h.bitCount);
    case BmpCause::BrokenMasks:
      return "colour masks red " + hex(f.masks[0]) + ", green " + hex(f.masks[1]) + ", blue " +
             hex(f.masks[2]) + ", alpha " + hex(f.masks[3]) +
             " are not separate unbroken runs of bits";
    case BmpCause::Os2Huffman:
      return compression + " (OS/2 Huffman 1D)";
    case BmpCause::Os2Rle24:
      return compression + " (OS/2 RLE24)";
    case BmpCause::FileShrank:
      return "the file became shorter while it was read: its pixel data no longer holds all " +
             std::to_string(h.rows()) + " rows";
    case BmpCause::FileChanged:
      return "the file changed while it was read: its pixel data, read twice, differed the "
             "second time";
    // These give the bare number, for example "unsupported compression 5" for an embedded PNG.
    case BmpCause::AlphaBitFieldsDepth:
    case BmpCause::Jpeg:
    case BmpCause::Png:
    case BmpCause::UnknownCompression:
      return compression;
  }
  return {};
}

std::string explain(const BmpFacts& f) {
  // The cause must be looked at first: the shared codes it stands under, such as Unsupported, have
  // no text of their own below.
  if (f.result.cause != BmpCause::None) return causeText(f);
  const BmpHeader& h = f.header;
  switch (f.result.code) {
    case LoadCode::Complete:
      return {};
    case LoadCode::Truncated:
      // Tested before the kind of data, since it holds for both kinds and also for a file that
      // ends inside its masks or palette.
      if (!f.reachedPixels) return "file ends before the pixel data; the picture is left white";
      if (h.runLength()) {
        return "run-length data ends before the end of the bitmap; the pixels it does not set "
               "are left white";
      }
      // With 4 of 10 rows read in a bottom-up file this says "after 4 of 10 rows; the rows above",
      // because the rows stored last are the top ones.
      return "pixel data ends after " + std::to_string(f.rowsRead) + " of " +
             std::to_string(h.rows()) + " rows; the rows " + (h.topDown() ? "below" : "above") +
             " are left white";
    case LoadCode::CannotOpen:
    case LoadCode::NotAPicture:
    case LoadCode::EmptyFile:
    case LoadCode::CutShort:
    case LoadCode::Broken:
    case LoadCode::Unsupported:
      // The first three are told where the file is opened and its format
      // chosen, before this reader is asked; this reader gives the other
      // three only with a cause of its own, told above.
      return {};
    case LoadCode::ShortHeader:
      return "file too short for the bitmap headers (" + std::to_string(f.headerBytesRead) +
             " of " + std::to_string(f.headerBytesNeeded) + " bytes)";
    case LoadCode::BadSize:
      // Top-down heights are read; only the most negative one has no
      // number of rows.
      return "unsupported picture size " + sizeText(h) +
             (h.width >= 1 && h.height < 0
                  ? " (a top-down height of " + std::to_string(h.height) + " is out of range)"
                  : " (width and height must be at least 1)");
    case LoadCode::TooLarge:
      return "picture of " + rowsText(h) + " pixels is larger than the limit of " +
             std::to_string(f.maxPixels) + " pixels";
    case LoadCode::TooLargeForMachine:
      return "picture of " + rowsText(h) + " pixels is too large for this machine";
    case LoadCode::OutOfMemory:
      return "not enough memory for a picture of " + rowsText(h) + " pixels";
  }
  return {};
}

}  // namespace

std::string reasonText(const BmpFacts& facts) { return explain(facts); }

}  // namespace bmp_detail

}  // namespace pixelvane
