/*
 * Puts the outcome of a load into words, either as a full diagnostic line or as the bare name of
 * the result. diagnosticLine frames the text that explanation chooses from the result and the
 * facts gathered during the load, and passes empty text on as nothing to report. Both switches
 * list the results without a default, so a newly added result needs a case in each.
 */
#include "bmp_report.h"

#include <array>
#include <cstdio>

namespace pixelvane {

namespace bmp_detail {
namespace {

// Prints the height as the header holds it, so a negative one keeps its sign, unlike in rowsText.
std::string sizeText(const BmpHeader& h) {
  return std::to_string(h.width) + " x " + std::to_string(h.height);
}

// The picture's size with its true number of rows, for top-down files too.
std::string rowsText(const BmpHeader& h) {
  return std::to_string(h.width) + " x " + std::to_string(h.rows());
}

// Pads to eight upper-case digits, so 0x7C00 becomes "0x00007C00". Those 10 characters and the
// terminating zero fit the 16-byte buffer.
std::string hex(std::uint32_t value) {
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "0x%08X", value);
  return text.data();
}

// Each case reads just the facts its result calls for, such as fileName for CannotOpen, so these
// must be filled in before the call.
std::string explanation(const LoadFacts& f) {
  const BmpHeader& h = f.header;
  // Built ahead of the switch because several cases use it, some with a note in brackets added.
  std::string compression = "unsupported compression " + std::to_string(h.compression);
  switch (f.result) {
    case BitmapResult::Complete:
      return {};
    case BitmapResult::Truncated:
      // Tested first, since the texts below speak of codes or rows that were reached.
      if (!f.reachedPixels) return "file ends before the pixel data; the picture is left white";
      // Run-length codes can end a line early or jump over pixels, so a count of finished rows
      // would not describe what is missing.
      if (h.runLength()) {
        return "run-length data ends before the end of the bitmap; the pixels it does not set "
               "are left white";
      }
      // Rows fill in stored order. A bottom-up file cut after 40 of 100 rows has its lowest 40, so
      // the white ones are above; a top-down file has them below.
      return "pixel data ends after " + std::to_string(f.rowsRead) + " of " +
             std::to_string(h.rows()) + " rows; the rows " + (h.topDown() ? "below" : "above") +
             " are left white";
    case BitmapResult::CannotOpen:
      return "cannot open \"" + f.fileName + "\" for reading";
    case BitmapResult::NotABitmap:
      return "not a bitmap file (no \"BM\" signature)";
    case BitmapResult::ShortHeader:
      return "file too short for the bitmap headers (" + std::to_string(f.headerBytesRead) +
             " of " + std::to_string(f.headerBytesNeeded) + " bytes)";
    case BitmapResult::BadSize:
      return "unsupported picture size " + sizeText(h) +
             (h.height < 0 ? " (top-down bitmaps are not supported)"
                           : " (width and height must be at least 1)");
    // The limit comes from the facts rather than from a constant, so the line names the one this
    // load was given.
    case BitmapResult::TooLarge:
      return "picture of " + rowsText(h) + " pixels is larger than the limit of " +
             std::to_string(f.maxPixels) + " pixels";
    case BitmapResult::TooLargeForMachine:
      return "picture of " + rowsText(h) + " pixels is too large for this machine";
    case BitmapResult::OutOfMemory:
      return "not enough memory for a picture of " + rowsText(h) + " pixels";
    case BitmapResult::UnsupportedBitCount:
    // Shares the text above, as the printed bit count already tells the two results apart.
    case BitmapResult::SixtyFourBits:
      return "unsupported bit count " + std::to_string(h.bitCount);
    case BitmapResult::RunLengthDepth:
      return compression + " (run-length encoding)";
    case BitmapResult::TopDownRunLength:
      return "run-length encoded bitmaps cannot store their rows top-down (height " +
             std::to_string(h.height) + ")";
    case BitmapResult::BitFieldsDepth:
      return "bit-field compression is supported only at 16 bits, not at " +
             std::to_string(h.bitCount);
    // All four masks are shown because the trouble may lie in one of them or in an overlap between
    // two.
    case BitmapResult::BrokenMasks:
      return "colour masks red " + hex(f.masks[0]) + ", green " + hex(f.masks[1]) + ", blue " +
             hex(f.masks[2]) + ", alpha " + hex(f.masks[3]) +
             " are not separate unbroken runs of bits";
    case BitmapResult::Os2Huffman:
      return compression + " (OS/2 Huffman 1D)";
    case BitmapResult::Os2Rle24:
      return compression + " (OS/2 RLE24)";
    // The number alone can be ambiguous: compression 4 is Jpeg here but Os2Rle24 in an OS/2 2.x
    // header, and there the bracketed name makes the difference.
    case BitmapResult::AlphaBitFieldsDepth:
    case BitmapResult::Jpeg:
    case BitmapResult::Png:
    case BitmapResult::UnknownCompression:
      return compression;
  }
  return {};
}

}  // namespace

// The text ends in its own newline, ready to be written in one piece. bitmapWarnings is not
// consulted here, so a caller that honours it has to test it separately.
std::string diagnosticLine(const LoadFacts& facts) {
  const std::string text = explanation(facts);
  if (text.empty()) return {};
  return "BMP error: " + text + "\n";
}

}  // namespace bmp_detail

// The names are string literals: they stay valid for the whole run and must not be freed.
const char* bitmapResultName(BitmapResult result) {
  switch (result) {
    case BitmapResult::Complete:
      return "Complete";
    case BitmapResult::Truncated:
      return "Truncated";
    case BitmapResult::CannotOpen:
      return "CannotOpen";
    case BitmapResult::NotABitmap:
      return "NotABitmap";
    case BitmapResult::ShortHeader:
      return "ShortHeader";
    case BitmapResult::BadSize:
      return "BadSize";
    case BitmapResult::TooLarge:
      return "TooLarge";
    case BitmapResult::TooLargeForMachine:
      return "TooLargeForMachine";
    case BitmapResult::OutOfMemory:
      return "OutOfMemory";
    case BitmapResult::UnsupportedBitCount:
      return "UnsupportedBitCount";
    case BitmapResult::SixtyFourBits:
      return "SixtyFourBits";
    case BitmapResult::RunLengthDepth:
      return "RunLengthDepth";
    case BitmapResult::TopDownRunLength:
      return "TopDownRunLength";
    case BitmapResult::BitFieldsDepth:
      return "BitFieldsDepth";
    case BitmapResult::AlphaBitFieldsDepth:
      return "AlphaBitFieldsDepth";
    case BitmapResult::BrokenMasks:
      return "BrokenMasks";
    case BitmapResult::Jpeg:
      return "Jpeg";
    case BitmapResult::Png:
      return "Png";
    case BitmapResult::Os2Huffman:
      return "Os2Huffman";
    case BitmapResult::Os2Rle24:
      return "Os2Rle24";
    case BitmapResult::UnknownCompression:
      return "UnknownCompression";
  }
  // Reached only by a value outside the enumeration, for instance one cast from an integer; the
  // caller still gets a printable string, not null.
  return "?";
}

}  // namespace pixelvane
