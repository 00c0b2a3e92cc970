// Where the palette, the masks and the pixel data are found: bfOffBits, palette
// sizes, longer info headers, and gaps skipped on different kinds of stream.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <istream>
#include <sstream>
#include <string>
#include <vector>

#include "picture_loading.h"

namespace pixelvane {

namespace {

using namespace load_test;
using testbmp::BmpLayout;

// Fills bytes [from, to) of a built file, to show that the reader skips them.
void scribble(std::vector<std::uint8_t>& file, std::size_t from, std::size_t to,
              std::uint8_t value = 0xA5) {
  ASSERT_LE(to, file.size());
  for (std::size_t n = from; n < to; ++n) file[n] = value;
}

struct LayoutCase {
  std::string name;
  std::function<std::vector<std::uint8_t>()> file;
  Rows expected;

  friend void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }
};

class BitmapLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(BitmapLayout, FindsPaletteAndPixelData) {
  const LayoutCase& c = GetParam();
  const LoadResult result = loadBytes(c.file());
  ASSERT_TRUE(result.loaded());
  EXPECT_EQ(result.reason, "");
  EXPECT_EQ(pictureOf(result.picture), c.expected);
}

const Entry kE0{10, 20, 30, 40};
const Entry kE1{50, 60, 70, 80};
const Entry kE2{90, 100, 110, 120};
const Entry kE3{130, 140, 150, 160};
const Pixel P0 = fromEntry(kE0);
const Pixel P1 = fromEntry(kE1);
const Pixel P2 = fromEntry(kE2);
const Pixel P3 = fromEntry(kE3);

// One 24-bit pixel (blue 1, green 2, red 3) and its row padding.
const std::vector<std::uint8_t> kOne24{1, 2, 3, 0};
const Rows kOne24Picture{{rgba(3, 2, 1, 0)}};

std::vector<std::uint8_t> gapBeforeData24() {
  BmpLayout plan;
  plan.pixelData = kOne24;
  plan.offBits = 54 + 10;
  auto file = testbmp::build(plan);
  scribble(file, 54, 64);
  return file;
}

std::vector<std::uint8_t> offBits24(std::uint32_t offBits) {
  BmpLayout plan;
  plan.pixelData = kOne24;
  plan.offBits = offBits;
  return testbmp::build(plan);
}

// 2 x 1 at 8 bits showing indices 0 and 1.
BmpLayout eightBit(std::vector<Entry> palette) {
  BmpLayout plan;
  plan.width = 2;
  plan.bitCount = 8;
  plan.palette = std::move(palette);
  plan.pixelData = {0, 1, 0, 0};
  return plan;
}

std::vector<std::uint8_t> paletteShorterThanTable() { return testbmp::build(eightBit({kE0, kE1})); }

std::vector<std::uint8_t> paletteLongerThanTable() {
  // At 1 bit the table has two entries; the other two are skipped, and the
  // pixel data follows at bfOffBits (54 + 16).
  BmpLayout plan;
  plan.width = 3;
  plan.bitCount = 1;
  plan.palette = {kE0, kE1, kE2, kE3};
  plan.pixelData = {0x40, 0, 0, 0};  // 0 1 0
  return testbmp::build(plan);
}

std::vector<std::uint8_t> paletteLongerThanEightBitTable() {
  // 300 entries at 8 bits: only the first 256 are the table.
  BmpLayout plan = eightBit(std::vector<Entry>(300, kE3));
  plan.palette[0] = kE0;
  plan.palette[255] = kE1;
  plan.pixelData = {0, 255, 0, 0};
  return testbmp::build(plan);
}

std::vector<std::uint8_t> fullPaletteThenGap() {
  BmpLayout plan;
  plan.width = 3;
  plan.bitCount = 1;
  plan.palette = {kE0, kE1};
  plan.offBits = 54 + 8 + 6;
  plan.pixelData = {0xA0, 0, 0, 0};  // 1 0 1
  auto file = testbmp::build(plan);
  scribble(file, 62, 68, 0xFF);
  return file;
}

std::vector<std::uint8_t> leftoverBytesAfterPalette() {
  // bfOffBits leaves room for two entries and 3 bytes more. The palette is
  // shorter than its 16-entry table, so the pixel data starts right after the
  // second entry, at 62: the row the reader sees is 00 00 00 11.
  BmpLayout plan;
  plan.width = 8;
  plan.bitCount = 4;
  plan.palette = {kE0, kE1};
  plan.offBits = 54 + 8 + 3;
  plan.pixelData = {0x11, 0x11, 0x11, 0x11};
  return testbmp::build(plan);
}

std::vector<std::uint8_t> noRoomForPalette() {
  // bfOffBits inside the headers: no entries at all, pixel data right after 54.
  BmpLayout plan = eightBit({});
  plan.offBits = 20;
  return testbmp::build(plan);
}

std::vector<std::uint8_t> maskFieldsIgnoredWithoutBitfields() {
  // Uncompressed 16 bits keeps 5-5-5 even when 5-6-5 masks sit after the header.
  BmpLayout plan;
  plan.bitCount = 16;
  plan.offBits = 66;
  plan.pixelData = {0xE0, 0x07, 0, 0};  // 0x07E0
  auto file = testbmp::build(plan);
  testbmp::setU32(file, 54, 0xF800);
  testbmp::setU32(file, 58, 0x07E0);
  testbmp::setU32(file, 62, 0x001F);
  return file;
}

std::vector<std::uint8_t> bitfieldsWithOffBitsAtMasks() {
  // bfOffBits pointing at the masks: the pixel data still follows them, at 66.
  BmpLayout plan;
  plan.bitCount = 16;
  plan.compression = 3;
  plan.masks = {0xF800, 0x07E0, 0x001F};
  plan.offBits = 54;
  plan.pixelData = {0xE0, 0x07, 0, 0};
  return testbmp::build(plan);
}

std::vector<std::uint8_t> bitfieldsWithGap() {
  BmpLayout plan;
  plan.bitCount = 16;
  plan.compression = 3;
  plan.masks = {0x001F, 0x03E0, 0x7C00};  // red and blue swapped
  plan.offBits = 66 + 6;
  plan.pixelData = {0x1F, 0x00, 0, 0};
  auto file = testbmp::build(plan);
  scribble(file, 66, 72);
  return file;
}

// Longer info headers: the palette follows the whole header, the masks stay
// at 54, and the header's extra bytes are skipped whatever they hold.
std::vector<std::uint8_t> longHeaderPalette(std::uint32_t infoSize) {
  BmpLayout plan = eightBit({kE0, kE1, kE2});
  plan.infoSize = infoSize;
  plan.pixelData = {2, 1, 0, 0};
  auto file = testbmp::build(plan);
  scribble(file, 54, 14 + infoSize);
  return file;
}

std::vector<std::uint8_t> longHeaderBitfields(std::uint32_t infoSize) {
  BmpLayout plan;
  plan.bitCount = 16;
  plan.compression = 3;
  plan.infoSize = infoSize;
  plan.masks = {0xF800, 0x07E0, 0x001F};
  plan.pixelData = {0x1F, 0xF8, 0, 0};  // 0xF81F: red and blue full
  auto file = testbmp::build(plan);
  if (14 + infoSize > 66) scribble(file, 66, 14 + infoSize);
  return file;
}

std::vector<std::uint8_t> longHeader24(std::uint32_t infoSize) {
  BmpLayout plan;
  plan.infoSize = infoSize;
  plan.pixelData = kOne24;
  plan.offBits = 0;  // points nowhere useful: the data follows the header
  auto file = testbmp::build(plan);
  scribble(file, 54, 14 + infoSize);
  return file;
}

std::vector<std::uint8_t> shortInfoSize(std::uint32_t infoSize) {
  // biSize below 40, other than the OS/2 sizes 12 and 16 up, still means a
  // 40-byte header here, followed by the palette.
  BmpLayout plan = eightBit({kE0, kE1});
  plan.infoSize = infoSize;
  return testbmp::build(plan);
}

INSTANTIATE_TEST_SUITE_P(
    Placement, BitmapLayout,
    ::testing::Values(
        LayoutCase{"GapBeforeData", gapBeforeData24, kOne24Picture},
        LayoutCase{"OffBitsZero", [] { return offBits24(0); }, kOne24Picture},
        LayoutCase{"OffBitsInsideFileHeader", [] { return offBits24(10); }, kOne24Picture},
        LayoutCase{"OffBitsInsideInfoHeader", [] { return offBits24(53); }, kOne24Picture},
        LayoutCase{"PaletteShorterThanTable", paletteShorterThanTable, {{P0, P1}}},
        LayoutCase{"PaletteLongerThanTable", paletteLongerThanTable, {{P0, P1, P0}}},
        LayoutCase{"PaletteLongerThanEightBitTable", paletteLongerThanEightBitTable, {{P0, P1}}},
        LayoutCase{"FullPaletteThenGap", fullPaletteThenGap, {{P1, P0, P1}}},
        LayoutCase{"LeftoverBytesAfterShortPalette",
                   leftoverBytesAfterPalette,
                   {{P0, P0, P0, P0, P0, P0, P1, P1}}},
        LayoutCase{"NoRoomForPalette", noRoomForPalette, {{kWhite, kWhite}}},
        LayoutCase{"MaskFieldsIgnoredWithoutBitfields",
                   maskFieldsIgnoredWithoutBitfields,
                   {{rgba(8, 248, 0, 0)}}},
        LayoutCase{
            "BitfieldsWithOffBitsAtMasks", bitfieldsWithOffBitsAtMasks, {{rgba(0, 248, 0, 0)}}},
        LayoutCase{"BitfieldsWithGap", bitfieldsWithGap, {{rgba(248, 0, 0, 0)}}},
        LayoutCase{"V4HeaderPalette", [] { return longHeaderPalette(108); }, {{P2, P1}}},
        LayoutCase{"V5HeaderPalette", [] { return longHeaderPalette(124); }, {{P2, P1}}},
        LayoutCase{"OddHeaderPalette", [] { return longHeaderPalette(41); }, {{P2, P1}}},
        LayoutCase{
            "V4HeaderBitfields", [] { return longHeaderBitfields(108); }, {{rgba(248, 0, 248, 0)}}},
        LayoutCase{
            "V5HeaderBitfields", [] { return longHeaderBitfields(124); }, {{rgba(248, 0, 248, 0)}}},
        // A V2 header of 52 bytes holds the masks; the data follows them.
        LayoutCase{"V2HeaderHoldingMasks",
                   [] { return longHeaderBitfields(52); },
                   {{rgba(248, 0, 248, 0)}}},
        LayoutCase{"V4Header24Bit", [] { return longHeader24(108); }, kOne24Picture},
        LayoutCase{"V5Header24Bit", [] { return longHeader24(124); }, kOne24Picture},
        LayoutCase{"InfoSizeZero", [] { return shortInfoSize(0); }, {{P0, P1}}},
        LayoutCase{"InfoSizeFifteen", [] { return shortInfoSize(15); }, {{P0, P1}}}),
    [](const auto& tp) { return tp.param.name; });

// A gap of this size is past any small-skip path.
constexpr std::uint32_t kBigGap = 3'000'000;

std::vector<std::uint8_t> bigGapFile() {
  BmpLayout plan;
  plan.width = 2;
  plan.bitCount = 32;
  plan.offBits = 54 + kBigGap;
  plan.pixelData = {1, 2, 3, 4, 5, 6, 7, 8};
  auto file = testbmp::build(plan);
  scribble(file, 54, 54 + kBigGap, 0x77);
  return file;
}

const Rows kBigGapPicture{{rgba(3, 2, 1, 4), rgba(7, 6, 5, 8)}};

class BitmapLargeGap : public ::testing::TestWithParam<Feed> {};

TEST_P(BitmapLargeGap, Skipped) {
  const LoadResult result = loadVia(GetParam(), bigGapFile());
  ASSERT_TRUE(result.loaded());
  EXPECT_EQ(result.reason, "");
  EXPECT_EQ(pictureOf(result.picture), kBigGapPicture);
}

INSTANTIATE_TEST_SUITE_P(Feeds, BitmapLargeGap, ::testing::ValuesIn(kFeeds),
                         [](const auto& tp) { return nameOf(tp.param); });

}  // namespace

}  // namespace pixelvane
