// Decoding of each bit depth: colours, alpha, bit order, row order, padding.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "picture_loading.h"

namespace pixelvane {

namespace {

using namespace load_test;
using testbmp::BmpLayout;

TEST(BitmapStartup, PixelsOutsideThePictureAreWhiteWithAlphaZero) {
  BmpLayout plan;
  plan.width = 2;
  plan.height = 1;
  plan.bitCount = 32;
  plan.pixelData = {1, 2, 3, 4, 5, 6, 7, 8};
  const LoadResult result = loadBytes(testbmp::build(plan));
  ASSERT_TRUE(result.loaded());
  ASSERT_EQ(pixelOf(result.picture, 1, 0), rgba(7, 6, 5, 8));
  for (const auto& [i, j] : std::vector<std::pair<int, int>>{{-1, 0}, {2, 0}, {0, -1}, {0, 1}}) {
    EXPECT_EQ(pixelOf(result.picture, i, j), kWhite) << "at " << i << ", " << j;
  }
  EXPECT_EQ(result.picture.row(0).size(), 2u);
  EXPECT_TRUE(result.picture.row(-1).empty());
  EXPECT_TRUE(result.picture.row(1).empty());
}

// Hand-written rows: what the stored bytes must turn into, top row first.
struct HandCase {
  std::string name;
  std::uint16_t bitCount;
  std::int32_t width, height;
  std::vector<Entry> palette;
  std::vector<std::uint8_t> stored;  // bottom row first
  Rows expected;                     // top row first

  friend void PrintTo(const HandCase& c, std::ostream* os) { *os << c.name; }
};

class BitmapHandDecode : public ::testing::TestWithParam<HandCase> {};

TEST_P(BitmapHandDecode, DecodesStoredBytes) {
  const HandCase& c = GetParam();
  BmpLayout plan;
  plan.width = c.width;
  plan.height = c.height;
  plan.bitCount = c.bitCount;
  plan.palette = c.palette;
  plan.pixelData = c.stored;
  const LoadResult result = loadBytes(testbmp::build(plan));
  ASSERT_TRUE(result.loaded());
  EXPECT_EQ(result.reason, "");
  EXPECT_EQ(pictureOf(result.picture), c.expected);
}

const Entry kRed{0, 0, 255, 10};
const Entry kBlue{255, 0, 0, 20};
const Entry kGrey{9, 8, 7, 255};

const Pixel R = fromEntry(kRed);
const Pixel B = fromEntry(kBlue);
const Pixel G = fromEntry(kGrey);
const Pixel W = kWhite;

INSTANTIATE_TEST_SUITE_P(
    Depths, BitmapHandDecode,
    ::testing::Values(
        // 10 pixels at 1 bit: 1011 0000 01.. ....; the high bit is the leftmost pixel.
        HandCase{"OneBitHighBitFirst",
                 1,
                 10,
                 1,
                 {kRed, kBlue},
                 {0xB0, 0x40, 0x00, 0x00},
                 {{B, R, B, B, R, R, R, R, R, B}}},
        // Padding bits and bytes after the last pixel are ignored.
        HandCase{
            "OneBitPaddingIgnored", 1, 3, 1, {kRed, kBlue}, {0x5F, 0xFF, 0xFF, 0xFF}, {{R, B, R}}},
        // 3 pixels at 4 bits: nibbles 2, 0, 1; the high nibble is the leftmost pixel.
        HandCase{"FourBitHighNibbleFirst",
                 4,
                 3,
                 1,
                 {kRed, kBlue, kGrey},
                 {0x20, 0x1F, 0xEE, 0xEE},
                 {{G, R, B}}},
        // 8 bits, two rows of 2: stored bottom row first, each padded to 4 bytes.
        HandCase{"EightBitBottomUp",
                 8,
                 2,
                 2,
                 {kRed, kBlue, kGrey},
                 {0, 1, 0xAA, 0xAA, 2, 2, 0xAA, 0xAA},
                 {{G, G}, {R, B}}},
        // Indices beyond the supplied entries read as white with Alpha 0.
        HandCase{
            "EightBitMissingEntriesWhite", 8, 4, 1, {kRed, kBlue}, {0, 1, 2, 255}, {{R, B, W, W}}},
        HandCase{
            "FourBitMissingEntriesWhite", 4, 4, 1, {kGrey}, {0x01, 0xF0, 0, 0}, {{G, W, W, G}}},
        // 24 bits: blue, green, red; Alpha is 0. A width of 3 pads each row by 3 bytes.
        HandCase{"TwentyFourBitBottomUpPadded",
                 24,
                 3,
                 2,
                 {},
                 {1,  2,  3,  4,  5,  6,  7,  8,  9,  0xEE, 0xEE, 0xEE,
                  10, 20, 30, 40, 50, 60, 70, 80, 90, 0xEE, 0xEE, 0xEE},
                 {{rgba(30, 20, 10, 0), rgba(60, 50, 40, 0), rgba(90, 80, 70, 0)},
                  {rgba(3, 2, 1, 0), rgba(6, 5, 4, 0), rgba(9, 8, 7, 0)}}},
        // 32 bits: the fourth byte is Alpha.
        HandCase{
            "ThirtyTwoBitFourthByteIsAlpha",
            32,
            2,
            2,
            {},
            {1, 2, 3, 0, 4, 5, 6, 255, 7, 8, 9, 128, 10, 11, 12, 1},
            {{rgba(9, 8, 7, 128), rgba(12, 11, 10, 1)}, {rgba(3, 2, 1, 0), rgba(6, 5, 4, 255)}}},
        // 16 bits, default 5-5-5: 0x7C00 red, 0x03E0 green, 0x001F blue, top bit unused.
        HandCase{"SixteenBitDefaultMasks",
                 16,
                 3,
                 1,
                 {},
                 {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x80, 0x00, 0x00},
                 {{rgba(248, 0, 0, 0), rgba(0, 248, 0, 0), rgba(0, 0, 248, 0)}}}),
    [](const auto& tp) { return tp.param.name; });

// 16-bit values against masks: (value AND mask), shifted right until the mask
// is at most 31, then left by 3.
struct MaskCase {
  std::string name;
  std::uint32_t compression;
  std::array<std::uint32_t, 3> masks;  // red, green, blue fields
  std::uint16_t value;
  int red, green, blue;

  friend void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }
};

class BitmapSixteenBit : public ::testing::TestWithParam<MaskCase> {};

TEST_P(BitmapSixteenBit, AppliesMasks) {
  const MaskCase& c = GetParam();
  BmpLayout plan;
  plan.bitCount = 16;
  plan.compression = c.compression;
  plan.masks = c.masks;
  plan.pixelData = {static_cast<std::uint8_t>(c.value & 0xFF),
                    static_cast<std::uint8_t>(c.value >> 8), 0, 0};
  const LoadResult result = loadBytes(testbmp::build(plan));
  ASSERT_TRUE(result.loaded());
  EXPECT_EQ(result.reason, "");
  EXPECT_EQ(pixelOf(result.picture, 0, 0), rgba(c.red, c.green, c.blue, 0));
}

constexpr std::array<std::uint32_t, 3> k565{0xF800, 0x07E0, 0x001F};
constexpr std::array<std::uint32_t, 3> kUnused{};  // not written at compression 0

INSTANTIATE_TEST_SUITE_P(
    Masks, BitmapSixteenBit,
    ::testing::Values(
        MaskCase{"Default_AllOnes", 0, kUnused, 0xFFFF, 248, 248, 248},
        MaskCase{"Default_TopBitIgnored", 0, kUnused, 0x8000, 0, 0, 0},
        MaskCase{"Default_LowestBitOfEach", 0, kUnused, 0x0421, 8, 8, 8},
        MaskCase{"Default_Mixed", 0, kUnused, 0x5294, 160, 160, 160},
        MaskCase{"Default_Distinct", 0, kUnused, 0x2D4B, 88, 80, 88},
        MaskCase{"Bitfield565_AllOnes", 3, k565, 0xFFFF, 248, 248, 248},
        MaskCase{"Bitfield565_Red", 3, k565, 0xF800, 248, 0, 0},
        MaskCase{"Bitfield565_GreenFull", 3, k565, 0x07E0, 0, 248, 0},
        // Green's six bits are shifted right by 6, so its lowest bit is lost.
        MaskCase{"Bitfield565_GreenLowestBitDropped", 3, k565, 0x0020, 0, 0, 0},
        MaskCase{"Bitfield565_GreenSecondBit", 3, k565, 0x0040, 0, 8, 0},
        MaskCase{"Bitfield565_Blue", 3, k565, 0x001F, 0, 0, 248},
        MaskCase{"Bitfield555_AsFields", 3, {0x7C00, 0x03E0, 0x001F}, 0x7FFF, 248, 248, 248},
        // A four-bit mask at bits 8-11 comes down by 7 places (0xF00 >> 7 = 30).
        MaskCase{"Bitfield_NarrowMaskStopsAtThirtyOne", 3, {0x0F00, 0, 0}, 0x0F00, 240, 0, 0},
        MaskCase{"Bitfield_NarrowMaskLowBit", 3, {0x0F00, 0, 0}, 0x0100, 16, 0, 0},
        // A mask already at most 31 is not shifted.
        MaskCase{"Bitfield_LowMaskUnshifted", 3, {0, 0, 0x000F}, 0xFFFF, 0, 0, 120},
        MaskCase{"Bitfield_WholeWordMask", 3, {0, 0, 0xFFFF}, 0xFFFF, 0, 0, 248},
        MaskCase{"Bitfield_WholeWordMaskLowBitsLost", 3, {0, 0, 0xFFFF}, 0x07FF, 0, 0, 0},
        // Only the low 16 bits of each mask field count.
        MaskCase{"Bitfield_HighHalfOfFieldIgnored",
                 3,
                 {0xFFFF0000, 0x00FF07E0, 0x0001001F},
                 0xFFFF,
                 0,
                 248,
                 248},
        MaskCase{"Bitfield_ZeroMasks", 3, {0, 0, 0}, 0xFFFF, 0, 0, 0}),
    [](const auto& tp) { return tp.param.name; });

// Round trips of varied pictures over many widths, to cover every padding.
struct Shape {
  std::uint16_t bitCount;
  std::int32_t width, height;

  friend void PrintTo(const Shape& s, std::ostream* os) {
    *os << s.bitCount << " bits, " << s.width << " x " << s.height;
  }
};

std::string shapeName(const ::testing::TestParamInfo<Shape>& tp) {
  return std::to_string(tp.param.bitCount) + "bit_" + std::to_string(tp.param.width) + "x" +
         std::to_string(tp.param.height);
}

std::vector<Shape> shapes(const std::vector<std::uint16_t>& depths) {
  std::vector<Shape> out;
  for (std::uint16_t bits : depths) {
    for (std::int32_t width : {1, 2, 3, 5, 7, 8, 9, 15, 17, 31, 32, 33, 64}) {
      out.push_back({bits, width, width % 3 + 2});
    }
  }
  return out;
}

// A load that succeeds without a word and gives a picture of the shape's size.
::testing::AssertionResult loadsCleanly(const LoadResult& result, const Shape& s) {
  if (!result.loaded() || !result.reason.empty()) {
    return ::testing::AssertionFailure() << "load failed or complained: " << result.reason;
  }
  if (result.picture.width() != s.width || result.picture.height() != s.height) {
    return ::testing::AssertionFailure()
           << "loaded " << result.picture.width() << " x " << result.picture.height();
  }
  return ::testing::AssertionSuccess();
}

// The picture whose pixel at column x, row y is pixelAt(x, y).
template <typename PixelAt>
Rows pictureFrom(std::size_t w, std::size_t h, PixelAt pixelAt) {
  Rows picture(h);
  for (std::size_t y = 0; y < h; ++y) {
    for (std::size_t x = 0; x < w; ++x) picture[y].push_back(pixelAt(x, y));
  }
  return picture;
}

class BitmapPaletteRoundTrip : public ::testing::TestWithParam<Shape> {};

TEST_P(BitmapPaletteRoundTrip, EveryPixelTakesItsEntry) {
  const Shape& s = GetParam();
  const auto w = static_cast<std::size_t>(s.width);
  const auto h = static_cast<std::size_t>(s.height);
  const auto indices = sampleIndices(w, h, s.bitCount);
  const auto palette = samplePalette(std::size_t{1} << s.bitCount);
  const LoadResult result = loadBytes(testbmp::encodeIndexed(indices, s.bitCount, palette));
  ASSERT_TRUE(loadsCleanly(result, s));
  const Rows expected = pictureFrom(
      w, h, [&](std::size_t x, std::size_t y) { return fromEntry(palette[indices[y][x]]); });
  EXPECT_EQ(pictureOf(result.picture), expected);
  EXPECT_EQ(rowsOf(result.picture), expected);
}

INSTANTIATE_TEST_SUITE_P(Shapes, BitmapPaletteRoundTrip, ::testing::ValuesIn(shapes({1, 4, 8})),
                         shapeName);

class BitmapDirectRoundTrip : public ::testing::TestWithParam<Shape> {};

TEST_P(BitmapDirectRoundTrip, EveryPixelKeepsItsColour) {
  const Shape& s = GetParam();
  const auto w = static_cast<std::size_t>(s.width);
  const auto h = static_cast<std::size_t>(s.height);
  const auto colours = samplePicture(w, h);
  const LoadResult result = loadBytes(testbmp::encode(colours, s.bitCount));
  ASSERT_TRUE(loadsCleanly(result, s));
  const Rows expected = pictureFrom(
      w, h, [&](std::size_t x, std::size_t y) { return expectedAt(colours[y][x], s.bitCount); });
  EXPECT_EQ(pictureOf(result.picture), expected);
  EXPECT_EQ(rowsOf(result.picture), expected);
  // A copy holds the same picture in memory of its own.
  Picture original = result.picture;
  const Picture copy = original;
  original.pixels()[0] = rgba(1, 2, 3, 4);
  EXPECT_EQ(rowsOf(copy), expected);
}

INSTANTIATE_TEST_SUITE_P(Shapes, BitmapDirectRoundTrip, ::testing::ValuesIn(shapes({16, 24, 32})),
                         shapeName);

// Pictures larger than one read chunk, so rows cross chunk boundaries, and a
// single row longer than a chunk.
class BitmapLargePicture : public ::testing::TestWithParam<Shape> {};

TEST_P(BitmapLargePicture, DecodesAcrossReadChunks) {
  const Shape& s = GetParam();
  const auto w = static_cast<std::size_t>(s.width);
  const auto h = static_cast<std::size_t>(s.height);
  const auto colours = samplePicture(w, h);
  const LoadResult result = loadBytes(testbmp::encode(colours, s.bitCount));
  ASSERT_TRUE(loadsCleanly(result, s));
  for (std::size_t y = 0; y < h; ++y) {
    for (std::size_t x = 0; x < w; ++x) {
      const Pixel got = pixelOf(result.picture, static_cast<int>(x), static_cast<int>(y));
      if (got != expectedAt(colours[y][x], s.bitCount)) {
        FAIL() << "first difference at column " << x << ", row " << y << ": "
               << ::testing::PrintToString(got);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, BitmapLargePicture,
                         ::testing::Values(Shape{24, 1001, 700}, Shape{32, 300001, 2},
                                           Shape{16, 999, 1201}),
                         shapeName);

}  // namespace

}  // namespace pixelvane
