// 2-bit palettes (Windows CE): four entries, the leftmost pixel in the
// high-order bits, with the palette and placement rules of 1, 4 and 8 bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "picture_loading.h"

namespace pixelvane {

namespace {

using namespace load_test;
using testbmp::BmpLayout;

struct TwoBitCase {
  std::string name;
  std::int32_t width;
  std::size_t entries;                  // palette entries the file supplies
  std::vector<std::uint8_t> pixelData;  // one stored row
  std::vector<int> indices;             // the row as read; -1 for a missing entry

  friend void PrintTo(const TwoBitCase& c, std::ostream* os) { *os << c.name; }
};

class BitmapTwoBit : public ::testing::TestWithParam<TwoBitCase> {};

TEST_P(BitmapTwoBit, ReadsIndicesHighBitsFirst) {
  const TwoBitCase& c = GetParam();
  BmpLayout plan;
  plan.width = c.width;
  plan.bitCount = 2;
  plan.palette = samplePalette(c.entries);
  plan.pixelData = c.pixelData;
  const LoadResult loaded = loadBytes(testbmp::build(plan));
  EXPECT_EQ(loaded.code, LoadCode::Complete);
  std::vector<Pixel> row;
  for (const int index : c.indices) {
    row.push_back(index < 0 ? kWhite : fromEntry(plan.palette[static_cast<std::size_t>(index)]));
  }
  EXPECT_EQ(pictureOf(loaded.picture), Rows{row});
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BitmapTwoBit,
    ::testing::Values(
        // 0b00'01'10'11 then 0b11'10'...: padding bits of the last byte unused.
        TwoBitCase{"FourPerByte", 6, 4, {0x1B, 0xE5, 0, 0}, {0, 1, 2, 3, 3, 2}},
        TwoBitCase{"OnePixel", 1, 4, {0xC0, 0, 0, 0}, {3}},
        TwoBitCase{"MissingEntriesWhite", 4, 2, {0x1B, 0, 0, 0}, {0, 1, -1, -1}},
        // A palette longer than four entries: the rest is not colour data.
        TwoBitCase{"PaletteLongerThanTable", 4, 6, {0xE4, 0, 0, 0}, {3, 2, 1, 0}}),
    [](const auto& tp) { return tp.param.name; });

}  // namespace

}  // namespace pixelvane
