// Top-down files (negative biHeight): rows stored top row first read as the
// same picture stored bottom-up, at every depth; when the data ends early,
// the rows stored after the last complete one (the bottom ones) are white.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "picture_loading.h"

namespace pixelvane {

namespace {

using namespace load_test;
using testbmp::BmpLayout;

// Builds one 5 x 4 picture at nine pairs of depth and compression and checks that a negative
// height changes only the order of the stored rows, not the picture read. sample() derives the
// file bytes and the expected pixels from the same source, so the parameterised tests can compare
// a load with both. The cut test also uses its offset and row size to work out how many rows
// arrived. The last two tests set extreme or limited negative heights without sample().
constexpr std::size_t kWidth = 5;
constexpr std::size_t kHeight = 4;

struct Depth {
  std::string name;
  std::uint16_t bitCount;
  // 0 is plain RGB or palette data, 3 is bit fields with explicit channel masks.
  std::uint32_t compression;

  friend void PrintTo(const Depth& d, std::ostream* os) { *os << d.name; }
};

// The same 5 x 4 picture at one depth, stored bottom-up or top-down.
struct Sample {
  std::vector<std::uint8_t> file;
  std::size_t pixelOffset = 0;
  std::size_t rowBytes = 0;
  Rows picture;
};

Sample sample(const Depth& d, bool topDown) {
  BmpLayout plan;
  plan.width = static_cast<std::int32_t>(kWidth);
  // The sign of the height carries the row order: 4 is bottom-up, -4 top-down. The rows must be
  // stored to match, which is why topDown also goes to the store calls below.
  plan.height = static_cast<std::int32_t>(kHeight) * (topDown ? -1 : 1);
  plan.bitCount = d.bitCount;
  plan.compression = d.compression;
  Sample s;
  s.picture.resize(kHeight);
  if (d.bitCount <= 8) {
    const auto indices = sampleIndices(kWidth, kHeight, d.bitCount);
    plan.palette = samplePalette(std::size_t{1} << d.bitCount);
    plan.pixelData = testbmp::storeIndexRows(indices, d.bitCount, topDown);
    for (std::size_t y = 0; y < kHeight; ++y) {
      // The expected rows stay top row first whichever way the file stores them.
      for (const auto index : indices[y]) s.picture[y].push_back(fromEntry(plan.palette[index]));
    }
  } else {
    const auto colours = samplePicture(kWidth, kHeight);
    plan.pixelData = testbmp::storeRows(colours, d.bitCount, topDown);
    if (d.bitCount == 16) {
      // 5-5-5 is also the layout of 16-bit files without masks, so both 16-bit depths expect the
      // same pixels.
      plan.masks = {0x7C00, 0x03E0, 0x001F};
    } else {
      plan.masks = {0x00FF0000, 0x0000FF00, 0x000000FF};
      plan.alphaMask = 0xFF000000;
      // A 40-byte header has no field for an alpha mask, so the bit-field case takes the 124-byte
      // one.
      plan.infoSize = d.compression == 3 ? 124 : 40;
    }
    for (std::size_t y = 0; y < kHeight; ++y) {
      for (const auto& c : colours[y]) s.picture[y].push_back(expectedAt(c, d.bitCount));
    }
  }
  s.file = testbmp::build(plan);
  s.rowBytes = testbmp::rowBytes(plan.width, d.bitCount);
  // Holds only while the pixel data is the last thing in the built file.
  s.pixelOffset = s.file.size() - plan.pixelData.size();
  return s;
}

const std::vector<Depth> kDepths = {
    {"OneBit", 1, 0},         {"TwoBit", 2, 0},        {"FourBit", 4, 0},
    {"EightBit", 8, 0},       {"SixteenBit", 16, 0},   {"SixteenBitFields", 16, 3},
    {"TwentyFourBit", 24, 0}, {"ThirtyTwoBit", 32, 0}, {"ThirtyTwoBitFields", 32, 3}};

class BitmapTopDown : public ::testing::TestWithParam<Depth> {};

TEST_P(BitmapTopDown, ReadsAsTheSamePictureStoredBottomUp) {
  const LoadResult bottomUp = loadBytes(sample(GetParam(), false).file);
  ASSERT_EQ(bottomUp.code, LoadCode::Complete);
  const Sample s = sample(GetParam(), true);
  const LoadResult topDown = loadBytes(s.file);
  EXPECT_EQ(topDown.code, LoadCode::Complete);
  EXPECT_EQ(topDown.reason, "");
  EXPECT_EQ(topDown.picture.width(), static_cast<int>(kWidth));
  EXPECT_EQ(topDown.picture.height(), static_cast<int>(kHeight));
  EXPECT_EQ(pictureOf(topDown.picture), s.picture);
  // Comparing the two loads alone would pass if both were wrong in the same way, hence the check
  // against s.picture as well.
  EXPECT_EQ(pictureOf(topDown.picture), pictureOf(bottomUp.picture));
}

// Every cut of the pixel data: the rows present in full come first, from the
// top; the rest are white, with one line saying so.
TEST_P(BitmapTopDown, CutDataLeavesTheLowerRowsWhite) {
  const Sample s = sample(GetParam(), true);
  // Starts with no pixel data and stops one byte short of the whole file, so each pass must report
  // Truncated.
  for (std::size_t length = s.pixelOffset; length < s.file.size(); ++length) {
    SCOPED_TRACE("first " + std::to_string(length) + " bytes");
    const std::vector<std::uint8_t> cut(s.file.begin(),
                                        s.file.begin() + static_cast<std::ptrdiff_t>(length));
    const LoadResult loaded = loadBytes(cut);
    EXPECT_EQ(loaded.code, LoadCode::Truncated);
    EXPECT_TRUE(isOneLine(loaded.reason));
    // Division rounds down, so a row lacking even one padding byte counts as missing: at 24 bits a
    // row is 15 bytes padded to 16, and 31 bytes give one row.
    const std::size_t rows = (length - s.pixelOffset) / s.rowBytes;
    Rows expected = s.picture;
    for (std::size_t y = rows; y < kHeight; ++y) expected[y].assign(kWidth, kWhite);
    EXPECT_EQ(pictureOf(loaded.picture), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, BitmapTopDown, ::testing::ValuesIn(kDepths),
                         [](const auto& tp) { return tp.param.name; });

// Negating INT32_MIN overflows 32 bits, so this height has no top-down row count and must fail
// with the 1 x 1 blank picture.
TEST(BitmapTopDownHeight, MostNegativeHeightFails) {
  BmpLayout plan;
  plan.height = INT32_MIN;
  plan.pixelData = {1, 2, 3, 0};
  const LoadResult loaded = loadBytes(testbmp::build(plan));
  EXPECT_EQ(loaded.code, LoadCode::BadSize);
  EXPECT_TRUE(isOneLine(loaded.reason));
  EXPECT_EQ(pictureOf(loaded.picture), blankPicture(1, 1));
}

TEST(BitmapTopDownHeight, LargestTopDownHeightIsBoundByTheLimit) {
  BmpLayout plan;
  plan.width = 2;
  plan.height = -(1 << 27) - 1;  // 2^28 + 2 pixels
  plan.pixelData = {1, 2, 3, 0};
  EXPECT_EQ(loadBytes(testbmp::build(plan)).code, LoadCode::TooLarge);
  LoadOptions small;
  small.maxPixels = 7;
  plan.height = -4;
  EXPECT_EQ(loadBytes(testbmp::build(plan), small).code, LoadCode::TooLarge);
  // The limit is inclusive and ignores the height's sign: 2 x 4 = 8 pixels exceed 7 but pass at 8,
  // where the load gets as far as finding too little data.
  small.maxPixels = 8;
  EXPECT_EQ(loadBytes(testbmp::build(plan), small).code, LoadCode::Truncated);
}

}  // namespace

}  // namespace pixelvane
