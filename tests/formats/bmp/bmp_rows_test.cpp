// A bitmap's rows handed over one band at a time, read at offsets: for an
// uncompressed file that holds all of its rows, at every depth, bottom-up
// and top-down, the pixels of its whole load; the whole load itself for a
// run-length file and for one cut short; and a failure of its own when the
// file grows shorter while its rows are read.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "bmp_builder.h"
#include "load_picture.h"
#include "picture_loading.h"
#include "row_loading.h"

namespace pixelvane {

namespace {

using namespace load_test;
using testbmp::BmpLayout;

constexpr std::array<std::uint32_t, 3> kByteMasks = {0x00FF0000, 0x0000FF00, 0x000000FF};

// A kind of uncompressed bitmap, and whether its pixels may have alpha as
// the reader decodes them.
struct Kind {
  const char* name;
  std::uint16_t bitCount;
  std::uint32_t compression;
  std::uint32_t infoSize;
  std::array<std::uint32_t, 3> masks;
  std::optional<std::uint32_t> alphaMask;
  std::uint8_t paletteFourth;  // every palette entry's fourth byte
  bool mayHaveAlpha;
};

const Kind kKinds[] = {
    {"OneBit", 1, 0, 40, {}, std::nullopt, 0, false},
    {"TwoBit", 2, 0, 40, {}, std::nullopt, 0, false},
    {"FourBit", 4, 0, 40, {}, std::nullopt, 0, false},
    {"EightBit", 8, 0, 40, {}, std::nullopt, 0, false},
    {"EightBitWithAlphaInThePalette", 8, 0, 40, {}, std::nullopt, 9, true},
    {"Os2CoreEightBit", 8, 0, 12, {}, std::nullopt, 0, false},
    {"SixteenBit", 16, 0, 40, {}, std::nullopt, 0, false},
    {"SixteenBitFields565", 16, 3, 40, {0xF800, 0x07E0, 0x001F}, std::nullopt, 0, false},
    {"TwentyFourBit", 24, 0, 40, {}, std::nullopt, 0, false},
    {"ThirtyTwoBit", 32, 0, 40, {}, std::nullopt, 0, true},
    {"ThirtyTwoBitFieldsWithoutAlpha", 32, 3, 40, kByteMasks, std::nullopt, 0, false},
    {"ThirtyTwoBitTenBitFields",
     32,
     3,
     40,
     {0x3FF00000, 0x000FFC00, 0x000003FF},
     std::nullopt,
     0,
     false},
    {"ThirtyTwoBitAlphaFields", 32, 6, 56, kByteMasks, 0xFF000000, 0, true},
};

BmpLayout layoutOf(const Kind& kind, int width, int height, bool topDown) {
  BmpLayout plan;
  plan.width = width;
  plan.height = topDown ? -height : height;
  plan.bitCount = kind.bitCount;
  plan.compression = kind.compression;
  plan.infoSize = kind.infoSize;
  plan.masks = kind.masks;
  plan.alphaMask = kind.alphaMask;
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  if (kind.bitCount <= 8) {
    plan.palette = testbmp::samplePalette(std::size_t{1} << kind.bitCount);
    for (auto& entry : plan.palette) entry[3] = kind.paletteFourth;
    plan.pixelData =
        testbmp::storeIndexRows(sampleIndices(w, h, kind.bitCount), kind.bitCount, topDown);
  } else {
    plan.pixelData = testbmp::storeRows(samplePicture(w, h), kind.bitCount, topDown);
  }
  return plan;
}

// Every row of `rows` read at offsets, a band of `bandRows` at a time from
// the bottom band up, as a part of a first pass reads them.
LoadResult decodedAtOffsets(const RowSource& rows, int bandRows) {
  std::optional<Picture> picture = Picture::unfilled(rows.width(), rows.height());
  EXPECT_TRUE(picture.has_value());
  const auto width = static_cast<std::size_t>(rows.width());
  for (int top = (rows.height() - 1) / bandRows * bandRows; top >= 0; top -= bandRows) {
    const auto count = static_cast<std::size_t>(std::min(bandRows, rows.height() - top));
    const std::span<Pixel> band =
        picture->pixels().subspan(static_cast<std::size_t>(top) * width, count * width);
    EXPECT_TRUE(rows.decodeRowsAt(top, band)) << "rows from " << top;
  }
  LoadResult result;
  result.format = PictureFormat::Bmp;
  result.picture = std::move(*picture);
  return result;
}

// The rows of `bytes` as openPictureRows() hands them over, checked against
// the file's whole load in bands of 1, 4 and more rows than it has, again
// after the rows start over, read at offsets from the bottom up, and the
// whole load from the rows. Returns whether they were handed over.
bool checkRows(const std::vector<std::uint8_t>& bytes, const std::string& name,
               std::optional<bool> mayHaveAlpha = std::nullopt) {
  ScratchFile file;
  testbmp::writeFile(file.path(), bytes);
  const LoadResult whole = loadPictureFile(file.path());
  bool handed = false;
  for (const int bandRows : {1, 4, 100}) {
    const std::string trace = name + ", bands of " + std::to_string(bandRows);
    OpenedRows opened = openPictureRows(file.path());
    if (!opened.rows) {
      expectSameLoad(opened.whole, whole, trace);
      continue;
    }
    handed = true;
    EXPECT_EQ(opened.rows->width(), whole.picture.width()) << trace;
    EXPECT_EQ(opened.rows->height(), whole.picture.height()) << trace;
    if (mayHaveAlpha) {
      EXPECT_EQ(opened.rows->mayHaveAlpha(), *mayHaveAlpha) << trace;
    }
    expectSameLoad(decodedInBands(*opened.rows, bandRows, PictureFormat::Bmp), whole, trace);
    EXPECT_TRUE(opened.rows->restart()) << trace;
    expectSameLoad(decodedAtOffsets(*opened.rows, bandRows), whole, trace + ", at offsets");
    expectSameLoad(decodedInBands(*opened.rows, bandRows, PictureFormat::Bmp), whole,
                   trace + ", started over");
  }
  OpenedRows opened = openPictureRows(file.path());
  if (opened.rows) expectSameLoad(opened.rows->readWhole(), whole, name + ", whole");
  return handed;
}

// Widths of 1 to 13 pixels leave every amount of row padding at every
// depth; 6 rows make bands of 4 end short.
TEST(BitmapRows, AreTheWholeLoadsPixelsAtEveryDepthBothWaysUp) {
  for (const Kind& kind : kKinds) {
    for (const int width : {1, 2, 3, 5, 7, 13}) {
      for (const bool topDown : {false, true}) {
        // An OS/2 core header's height has no sign: its rows are bottom-up.
        if (topDown && kind.infoSize == 12) continue;
        const std::string name = std::string(kind.name) + ", " + std::to_string(width) +
                                 (topDown ? " wide, top-down" : " wide, bottom-up");
        const std::vector<std::uint8_t> bytes = testbmp::build(layoutOf(kind, width, 6, topDown));
        EXPECT_TRUE(checkRows(bytes, name, kind.mayHaveAlpha)) << name;
      }
    }
  }
}

// Rows longer than the reader's 1 MiB buffer are read in pieces.
TEST(BitmapRows, RowsWiderThanTheBufferAreReadInPieces) {
  for (const bool topDown : {false, true}) {
    const Kind& kind = kKinds[8];  // 24 bits
    EXPECT_TRUE(checkRows(testbmp::build(layoutOf(kind, 349529, 3, topDown)),
                          topDown ? "wide top-down" : "wide bottom-up", false));
  }
  const Kind& onebit = kKinds[0];
  EXPECT_TRUE(checkRows(testbmp::build(layoutOf(onebit, 8388655, 2, false)), "wide 1 bit", false));
}

// Run-length codes set pixels out of order and leave gaps white, and a file
// cut short loads as Truncated with a warning: both are loaded whole.
TEST(BitmapRows, RunLengthAndCutShortFilesAreLoadedWhole) {
  BmpLayout rle8;
  rle8.width = 3;
  rle8.height = 2;
  rle8.bitCount = 8;
  rle8.compression = 1;
  rle8.palette = testbmp::samplePalette(4);
  for (auto& entry : rle8.palette) entry[3] = 0;
  // A run of 3 of entry 1, the end of the row; a run of 2 of entry 2, the
  // end of the bitmap (its last pixel never set).
  rle8.pixelData = {3, 1, 0, 0, 2, 2, 0, 1};
  BmpLayout rle4 = rle8;
  rle4.bitCount = 4;
  rle4.compression = 2;
  rle4.pixelData = {3, 0x12, 0, 0, 2, 0x21, 0, 1};
  EXPECT_FALSE(checkRows(testbmp::build(rle8), "RLE8"));
  EXPECT_FALSE(checkRows(testbmp::build(rle4), "RLE4"));

  for (const bool topDown : {false, true}) {
    const BmpLayout plan = layoutOf(kKinds[3], 5, 4, topDown);  // 8 bits
    const std::vector<std::uint8_t> file = testbmp::build(plan);
    const std::size_t pixelOffset = file.size() - plan.pixelData.size();
    // Inside the palette, at the pixel data, inside a row, one byte short.
    for (const std::size_t length :
         {pixelOffset - 7, pixelOffset, pixelOffset + 11, file.size() - 1}) {
      const std::vector<std::uint8_t> cut(file.begin(),
                                          file.begin() + static_cast<std::ptrdiff_t>(length));
      const std::string name = "cut at " + std::to_string(length) + (topDown ? ", top-down" : "");
      EXPECT_FALSE(checkRows(cut, name)) << name;
      EXPECT_EQ(loadBytes(cut).code, LoadCode::Truncated) << name;
    }
  }
}

// The file is cut after its rows were opened, before the first band or
// after some of them: the rows that reach the cut fail with their own words
// (a whole load of the shorter file would have filled them with white), and
// no rows come after.
TEST(BitmapRows, AFileThatGrowsShorterOnTheWayFailsItsRows) {
  for (const bool topDown : {false, true}) {
    for (const int bandsBefore : {0, 1, 2}) {
      const std::string name = std::string(topDown ? "top-down" : "bottom-up") + ", after " +
                               std::to_string(bandsBefore) + " bands";
      const BmpLayout plan = layoutOf(kKinds[8], 7, 12, topDown);  // 24 bits
      const std::vector<std::uint8_t> bytes = testbmp::build(plan);
      const std::size_t pixelOffset = bytes.size() - plan.pixelData.size();
      ScratchFile file;
      testbmp::writeFile(file.path(), bytes);
      OpenedRows opened = openPictureRows(file.path());
      ASSERT_TRUE(opened.rows) << name;
      std::vector<Pixel> band(std::size_t{7} * 4);
      for (int n = 0; n < bandsBefore; ++n) EXPECT_TRUE(opened.rows->decodeRows(band)) << name;
      // Half the stored rows stay: the ones read first in a top-down file,
      // the ones read last in a bottom-up one.
      std::filesystem::resize_file(file.path(), pixelOffset + 6 * testbmp::rowBytes(7, 24));
      // Bands of 4 rows: a top-down file's second band reaches the cut; a
      // bottom-up file's first two do, and its last lies before the cut.
      const bool cutReached = topDown || bandsBefore < 2;
      bool failed = false;
      for (int n = bandsBefore; n < 3 && !failed; ++n) failed = !opened.rows->decodeRows(band);
      EXPECT_EQ(failed, cutReached) << name;
      if (!failed) continue;
      EXPECT_FALSE(opened.rows->decodeRows(band)) << "no rows after a failure: " << name;
      EXPECT_FALSE(opened.rows->restart()) << "no start over after a failure: " << name;
      EXPECT_FALSE(opened.rows->decodeRowsAt(0, band)) << name;
      expectRefusal(opened.rows->failure(), LoadCode::CutShort, PictureFormat::Bmp,
                    "the file became shorter while it was read: its pixel data no longer holds "
                    "all 12 rows",
                    name);
    }
  }
}

}  // namespace

}  // namespace pixelvane
