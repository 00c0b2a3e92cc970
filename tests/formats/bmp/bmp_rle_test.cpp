// Run-length encoded files (RLE8 at 8 bits, RLE4 at 4 bits), built code by
// code: runs, absolute runs, deltas, ends of line and of bitmap, positions
// past the row's end or the top, and files cut short. Pixels the codes never
// set are white with Alpha 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "picture_loading.h"

namespace pixelvane {

namespace {

using namespace load_test;
using testbmp::BmpLayout;

constexpr int W = -1;  // a pixel no code sets: white, Alpha 0

struct RleCase {
  std::string name;
  std::uint16_t bitCount;  // 8: RLE8, 4: RLE4
  std::int32_t width, height;
  std::vector<std::uint8_t> codes;
  LoadCode result;
  std::vector<std::vector<int>> indices;  // the picture, top row first; W for white

  friend void PrintTo(const RleCase& c, std::ostream* os) { *os << c.name; }
};

// Entries that differ in every byte, so a pixel shows which entry it took.
const std::vector<Entry> kPalette = samplePalette(16);

std::vector<std::uint8_t> fileOf(const RleCase& c) {
  BmpLayout plan;
  plan.width = c.width;
  plan.height = c.height;
  plan.bitCount = c.bitCount;
  plan.compression = c.bitCount == 8 ? 1 : 2;
  plan.palette = kPalette;
  plan.pixelData = c.codes;
  return testbmp::build(plan);
}

Rows expectedPicture(const RleCase& c) {
  Rows picture;
  for (const auto& row : c.indices) {
    picture.emplace_back();
    for (const int index : row) {
      const auto entry = static_cast<std::size_t>(index);
      picture.back().push_back(index == W ? kWhite : fromEntry(kPalette[entry]));
    }
  }
  return picture;
}

class BitmapRunLength : public ::testing::TestWithParam<RleCase> {};

TEST_P(BitmapRunLength, SetsThePixelsTheCodesName) {
  const RleCase& c = GetParam();
  const LoadResult loaded = loadBytes(fileOf(c));
  EXPECT_EQ(loaded.code, c.result);
  if (c.result == LoadCode::Complete) {
    EXPECT_EQ(loaded.reason, "");
  } else {
    EXPECT_TRUE(isOneLine(loaded.reason));
  }
  EXPECT_EQ(pictureOf(loaded.picture), expectedPicture(c));
}

// A load right after a picture of the same size was freed leaves nothing of
// it in the pixels the codes skip, though the memory may be the same.
TEST_P(BitmapRunLength, SkippedPixelsAreWhiteAfterAnEarlierPicture) {
  const RleCase& c = GetParam();
  const auto earlier = testbmp::encode(
      samplePicture(static_cast<std::size_t>(c.width), static_cast<std::size_t>(c.height)), 32);
  ASSERT_EQ(loadBytes(earlier).code, LoadCode::Complete);
  const LoadResult result = loadBytes(fileOf(c));
  EXPECT_EQ(result.code, c.result);
  EXPECT_EQ(pictureOf(result.picture), expectedPicture(c));
}

INSTANTIATE_TEST_SUITE_P(Codes, BitmapRunLength,
                         ::testing::Values(
                             // Runs and ends of line; the first code acts on the bottom row.
                             RleCase{"Rle8Runs",
                                     8,
                                     4,
                                     2,
                                     {3, 5, 1, 6, 0, 0, 4, 7, 0, 1},
                                     LoadCode::Complete,
                                     {{7, 7, 7, 7}, {5, 5, 5, 6}}},
                             RleCase{"Rle4RunsAlternateNibblesHighFirst",
                                     4,
                                     5,
                                     2,
                                     {5, 0x12, 0, 0, 2, 0x34, 3, 0x55, 0, 1},
                                     LoadCode::Complete,
                                     {{3, 4, 5, 5, 5}, {1, 2, 1, 2, 1}}},
                             // Absolute runs: odd lengths are padded to an even number of bytes.
                             RleCase{"Rle8AbsoluteOddLengthPadded",
                                     8,
                                     4,
                                     2,
                                     {0, 3, 1, 2, 3, 0xEE, 1, 9, 0, 0, 0, 4, 4, 5, 6, 7, 0, 1},
                                     LoadCode::Complete,
                                     {{4, 5, 6, 7}, {1, 2, 3, 9}}},
                             RleCase{"Rle4AbsoluteOddNibblesNoPadding",
                                     4,
                                     4,
                                     2,
                                     {0, 3, 0x12, 0x30, 1, 0x99, 0, 0, 0, 4, 0x45, 0x67, 0, 1},
                                     LoadCode::Complete,
                                     {{4, 5, 6, 7}, {1, 2, 3, 9}}},
                             // Five nibbles take three bytes, padded to four.
                             RleCase{"Rle4AbsoluteOddBytesPadded",
                                     4,
                                     6,
                                     1,
                                     {0, 5, 0x12, 0x34, 0x50, 0xEE, 1, 0x66, 0, 1},
                                     LoadCode::Complete,
                                     {{1, 2, 3, 4, 5, 6}}},
                             // A delta moves right and up, skipping pixels that stay white.
                             RleCase{"Rle8Delta",
                                     8,
                                     4,
                                     3,
                                     {1, 1, 0, 2, 2, 1, 2, 2, 0, 0, 1, 3, 0, 1},
                                     LoadCode::Complete,
                                     {{3, W, W, W}, {W, W, W, 2}, {1, W, W, W}}},
                             RleCase{"Rle4DeltaPastTheRowStaysPast",
                                     4,
                                     3,
                                     2,
                                     {2, 0x11, 0, 2, 5, 0, 2, 0x22, 0, 1},
                                     LoadCode::Complete,
                                     {{W, W, W}, {1, 1, W}}},
                             // Early end of line and early end of bitmap leave the rest white.
                             RleCase{"Rle8EarlyEndOfLine",
                                     8,
                                     4,
                                     2,
                                     {1, 4, 0, 0, 2, 5, 0, 1},
                                     LoadCode::Complete,
                                     {{5, 5, W, W}, {4, W, W, W}}},
                             RleCase{"Rle8EarlyEndOfBitmap",
                                     8,
                                     3,
                                     3,
                                     {3, 1, 0, 1, 3, 2},
                                     LoadCode::Complete,
                                     {{W, W, W}, {W, W, W}, {1, 1, 1}}},
                             // A run past the row's end is cut; the position stays past the end
                             // until an end of line, so later pixels of the row are dropped too.
                             RleCase{"Rle8RunPastTheRowsEnd",
                                     8,
                                     3,
                                     2,
                                     {5, 1, 2, 2, 0, 0, 1, 3, 0, 1},
                                     LoadCode::Complete,
                                     {{3, W, W}, {1, 1, 1}}},
                             RleCase{"Rle4AbsolutePastTheRowsEnd",
                                     4,
                                     3,
                                     1,
                                     {0, 4, 0x12, 0x34, 1, 0x55, 0, 1},
                                     LoadCode::Complete,
                                     {{1, 2, 3}}},
                             // Codes above the top row do nothing; decoding stops once the position
                             // has left the picture, so a missing end of bitmap is no fault.
                             RleCase{"Rle8EndOfLineOffTheTop",
                                     8,
                                     2,
                                     2,
                                     {2, 1, 0, 0, 2, 2, 0, 0, 2, 3},
                                     LoadCode::Complete,
                                     {{2, 2}, {1, 1}}},
                             RleCase{"Rle8DeltaOffTheTop",
                                     8,
                                     2,
                                     2,
                                     {1, 1, 0, 2, 0, 9, 2, 3},
                                     LoadCode::Complete,
                                     {{W, W}, {1, W}}},
                             // The file ends before the end of the bitmap, inside the picture:
                             // what was set stays, one line says so.
                             RleCase{"Rle8CutAfterARun",
                                     8,
                                     3,
                                     2,
                                     {3, 1, 0, 0, 1, 2},
                                     LoadCode::Truncated,
                                     {{2, W, W}, {1, 1, 1}}},
                             RleCase{"Rle8CutInsideACode",
                                     8,
                                     3,
                                     2,
                                     {3, 1, 0},
                                     LoadCode::Truncated,
                                     {{W, W, W}, {1, 1, 1}}},
                             RleCase{"Rle8CutInsideAnAbsoluteRun",
                                     8,
                                     4,
                                     1,
                                     {0, 4, 1, 2},
                                     LoadCode::Truncated,
                                     {{1, 2, W, W}}},
                             RleCase{"Rle4CutInsideADelta",
                                     4,
                                     2,
                                     2,
                                     {1, 0x10, 0, 2, 1},
                                     LoadCode::Truncated,
                                     {{W, W}, {1, W}}},
                             RleCase{"Rle8NoCodes", 8, 2, 1, {}, LoadCode::Truncated, {{W, W}}},
                             // Indices past the supplied palette read as missing entries.
                             RleCase{"Rle8IndexPastThePalette",
                                     8,
                                     2,
                                     1,
                                     {1, 200, 1, 15, 0, 1},
                                     LoadCode::Complete,
                                     {{W, 15}}}),
                         [](const auto& tp) { return tp.param.name; });

// A picture announced as huge with a handful of codes costs the picture and
// nothing more; the codes' end leaves the rest white.
TEST(BitmapRunLengthSize, LargePictureWithFewCodes) {
  BmpLayout plan;
  plan.width = 4000;
  plan.height = 3000;
  plan.bitCount = 8;
  plan.compression = 1;
  plan.palette = kPalette;
  plan.pixelData = {2, 1, 0, 1};
  const LoadResult loaded = loadBytes(testbmp::build(plan));
  EXPECT_EQ(loaded.code, LoadCode::Complete);
  EXPECT_EQ(pixelOf(loaded.picture, 0, 2999), fromEntry(kPalette[1]));
  EXPECT_EQ(pixelOf(loaded.picture, 1, 2999), fromEntry(kPalette[1]));
  EXPECT_EQ(pixelOf(loaded.picture, 2, 2999), kWhite);
  EXPECT_EQ(pixelOf(loaded.picture, 3999, 0), kWhite);
}

// RLE codes start where uncompressed pixel data would: right after the last
// entry of a short palette, or at bfOffBits past a full one.
TEST(BitmapRunLengthPlacement, CodesStartByThePlacementRule) {
  BmpLayout shortPalette;
  shortPalette.width = 2;
  shortPalette.bitCount = 4;
  shortPalette.compression = 2;
  shortPalette.palette = {kPalette[0], kPalette[1]};
  shortPalette.pixelData = {2, 0x01, 0, 1};
  auto file = testbmp::build(shortPalette);
  testbmp::setU32(file, 10, 54 + 8 + 3);  // two entries and part of a third
  const LoadResult first = loadBytes(file);
  EXPECT_EQ(first.code, LoadCode::Complete);
  EXPECT_EQ(pictureOf(first.picture), (Rows{{fromEntry(kPalette[0]), fromEntry(kPalette[1])}}));

  BmpLayout gap;
  gap.width = 1;
  gap.bitCount = 4;
  gap.compression = 2;
  gap.palette = kPalette;
  gap.offBits = 54 + 16 * 4 + 6;
  gap.pixelData = {1, 0x33, 0, 1};
  file = testbmp::build(gap);
  std::fill(file.begin() + 54 + 64, file.begin() + 54 + 70, std::uint8_t{1});  // codes to skip
  const LoadResult second = loadBytes(file);
  EXPECT_EQ(second.code, LoadCode::Complete);
  EXPECT_EQ(pictureOf(second.picture), (Rows{{fromEntry(kPalette[3])}}));
}

}  // namespace

}  // namespace pixelvane
