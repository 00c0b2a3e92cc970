// OS/2 headers: the 12-byte core header (16-bit sizes, 3-byte palette
// entries with Alpha 0) and the 2.x header of 16 to 64 bytes (fields where the
// 40-byte header has them, as far as it reaches; the palette after it).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "picture_loading.h"

namespace pixelvane {

namespace {

using namespace load_test;
using testbmp::BmpLayout;

// A palette entry as a core file reads it: the fourth byte is not stored.
Pixel coreEntry(const Entry& e) { return rgba(e[2], e[1], e[0], 0); }

struct CoreCase {
  std::string name;
  std::uint16_t bitCount;
  std::size_t entries;  // palette entries written (and supplied by bfOffBits)

  friend void PrintTo(const CoreCase& c, std::ostream* os) { *os << c.name; }
};

class BitmapCoreHeader : public ::testing::TestWithParam<CoreCase> {};

TEST_P(BitmapCoreHeader, ReadsPaletteAndRows) {
  const CoreCase& c = GetParam();
  constexpr std::size_t kWidth = 5;
  constexpr std::size_t kHeight = 3;
  BmpLayout plan;
  plan.infoSize = 12;
  plan.width = kWidth;
  plan.height = kHeight;
  plan.bitCount = c.bitCount;
  Rows expected(kHeight);
  if (c.bitCount <= 8) {
    const auto indices = sampleIndices(kWidth, kHeight, c.bitCount);
    plan.palette = samplePalette(c.entries);
    plan.pixelData = testbmp::storeIndexRows(indices, c.bitCount);
    for (std::size_t y = 0; y < kHeight; ++y) {
      for (const auto index : indices[y]) {
        expected[y].push_back(index < c.entries ? coreEntry(plan.palette[index]) : kWhite);
      }
    }
  } else {
    const auto colours = samplePicture(kWidth, kHeight);
    plan.pixelData = testbmp::storeRows(colours, 24);
    for (std::size_t y = 0; y < kHeight; ++y) {
      for (const auto& colour : colours[y]) expected[y].push_back(expectedAt(colour, 24));
    }
  }
  const auto file = testbmp::build(plan);
  const LoadResult loaded = loadBytes(file);
  EXPECT_EQ(loaded.code, LoadCode::Complete);
  EXPECT_EQ(loaded.reason, "");
  EXPECT_EQ(pictureOf(loaded.picture), expected);

  // Cut inside the rows: the top ones are white, as in Windows files.
  const auto cut = std::vector<std::uint8_t>(file.begin(), file.end() - 1);
  const LoadResult partial = loadBytes(cut);
  EXPECT_EQ(partial.code, LoadCode::Truncated);
  EXPECT_TRUE(isOneLine(partial.reason));
  expected.front().assign(kWidth, kWhite);
  EXPECT_EQ(pictureOf(partial.picture), expected);
}

INSTANTIATE_TEST_SUITE_P(Depths, BitmapCoreHeader,
                         ::testing::Values(CoreCase{"OneBit", 1, 2}, CoreCase{"FourBit", 4, 16},
                                           CoreCase{"FourBitShortPalette", 4, 5},
                                           CoreCase{"EightBit", 8, 256},
                                           CoreCase{"EightBitShortPalette", 8, 7},
                                           CoreCase{"TwentyFourBit", 24, 0}),
                         [](const auto& tp) { return tp.param.name; });

TEST(BitmapCoreHeaderFields, SizesAreUnsignedSixteenBits) {
  BmpLayout plan;
  plan.infoSize = 12;
  plan.width = 0xFFFF;  // 65535, not -1
  plan.height = 1;
  plan.bitCount = 24;
  plan.pixelData = {1, 2, 3};
  const LoadResult loaded = loadBytes(testbmp::build(plan));
  EXPECT_EQ(loaded.code, LoadCode::Truncated);
  EXPECT_EQ(loaded.picture.width(), 65535);
  EXPECT_EQ(loaded.picture.height(), 1);
}

TEST(BitmapCoreHeaderFields, PaletteCountComesFromOffBits) {
  // Two entries and two bytes more before bfOffBits: two entries supplied,
  // and the pixel data follows the second at once.
  BmpLayout plan;
  plan.infoSize = 12;
  plan.width = 2;
  plan.bitCount = 4;
  plan.palette = samplePalette(2);
  plan.pixelData = {0x10, 0, 0, 0};
  auto file = testbmp::build(plan);
  testbmp::setU32(file, 10, 26 + 2 * 3 + 2);
  const LoadResult result = loadBytes(file);
  EXPECT_EQ(result.code, LoadCode::Complete);
  EXPECT_EQ(pictureOf(result.picture),
            (Rows{{coreEntry(plan.palette[1]), coreEntry(plan.palette[0])}}));
}

// OS/2 2.x headers of several sizes: the palette starts after the header.
struct Os2Case {
  std::string name;
  std::uint32_t infoSize;
  std::uint32_t compression;
  std::vector<std::uint8_t> pixelData;

  friend void PrintTo(const Os2Case& c, std::ostream* os) { *os << c.name; }
};

class BitmapOs2Header : public ::testing::TestWithParam<Os2Case> {};

TEST_P(BitmapOs2Header, PaletteFollowsTheHeader) {
  const Os2Case& c = GetParam();
  BmpLayout plan;
  plan.infoSize = c.infoSize;
  plan.width = 3;
  plan.bitCount = c.compression == 2 ? 4 : 8;
  plan.compression = c.compression;
  plan.palette = samplePalette(16);
  plan.pixelData = c.pixelData;
  const LoadResult loaded = loadBytes(testbmp::build(plan));
  EXPECT_EQ(loaded.code, LoadCode::Complete);
  EXPECT_EQ(loaded.reason, "");
  EXPECT_EQ(
      pictureOf(loaded.picture),
      (Rows{{fromEntry(plan.palette[2]), fromEntry(plan.palette[1]), fromEntry(plan.palette[1])}}));
}

INSTANTIATE_TEST_SUITE_P(Sizes, BitmapOs2Header,
                         ::testing::Values(
                             // A 16-byte header ends before the compression field: uncompressed.
                             Os2Case{"SixteenBytes", 16, 0, {2, 1, 1, 0}},
                             Os2Case{"TwentyBytes", 20, 0, {2, 1, 1, 0}},
                             Os2Case{"FortyOneBytes", 41, 0, {2, 1, 1, 0}},
                             Os2Case{"SixtyFourBytes", 64, 0, {2, 1, 1, 0}},
                             Os2Case{"SixtyFourBytesRle8", 64, 1, {1, 2, 2, 1, 0, 1}},
                             Os2Case{"SixtyFourBytesRle4", 64, 2, {1, 0x20, 2, 0x11, 0, 1}}),
                         [](const auto& tp) { return tp.param.name; });

}  // namespace

}  // namespace pixelvane
