// The test builder writes the bytes the format prescribes; checked against
// files written out by hand, since every other test trusts it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bmp_builder.h"

namespace pixelvane {

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(BmpBuilder, WritesHeadersPaletteAndRows) {
  // 3 x 2 at 1 bit, two palette entries; rows 1 0 1 (top) and 0 1 1.
  const Bytes file =
      testbmp::encodeIndexed({{1, 0, 1}, {0, 1, 1}}, 1, {{1, 2, 3, 4}, {5, 6, 7, 8}});
  const Bytes expected{'B',  'M',  70, 0, 0,    0,    0, 0, 0, 0, 62, 0, 0, 0,  // file header
                       40,   0,    0,  0, 3,    0,    0, 0, 2, 0, 0,  0, 1, 0,
                       1,    0,                              // size, width, height, planes, bits
                       0,    0,    0,  0, 8,    0,    0, 0,  // compression, image size
                       0x13, 0x0B, 0,  0, 0x13, 0x0B, 0, 0,  // 2835 pixels per metre
                       2,    0,    0,  0, 0,    0,    0, 0,  // colours used, important
                       1,    2,    3,  4, 5,    6,    7, 8,  // palette
                       0x60, 0,    0,  0,                    // bottom row: 0 1 1
                       0xA0, 0,    0,  0};                   // top row: 1 0 1
  EXPECT_EQ(file, expected);
}

TEST(BmpBuilder, PlacesMasksInsideLongHeaderAndHonoursOffBits) {
  testbmp::BmpLayout plan;
  plan.bitCount = 16;
  plan.compression = 3;
  plan.infoSize = 108;
  plan.masks = {0xF800, 0x07E0, 0x001F};
  plan.offBits = 130;
  plan.pixelData = {0xAA, 0xBB, 0, 0};
  const Bytes file = testbmp::build(plan);
  ASSERT_EQ(file.size(), 134u);
  EXPECT_EQ((Bytes{file.begin() + 10, file.begin() + 18}), (Bytes{130, 0, 0, 0, 108, 0, 0, 0}));
  EXPECT_EQ((Bytes{file.begin() + 54, file.begin() + 66}),
            (Bytes{0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0}));
  EXPECT_EQ((Bytes{file.begin() + 66, file.begin() + 130}), Bytes(64, 0));
  EXPECT_EQ((Bytes{file.begin() + 130, file.end()}), plan.pixelData);
}

TEST(BmpBuilder, StoresDirectColourRowsBottomUpWithPadding) {
  const std::vector<std::vector<testbmp::Rgba>> rows{{{10, 20, 30, 40}}, {{255, 128, 8, 1}}};
  EXPECT_EQ(testbmp::storeRows(rows, 24), (Bytes{8, 128, 255, 0, 30, 20, 10, 0}));
  EXPECT_EQ(testbmp::storeRows(rows, 32), (Bytes{8, 128, 255, 1, 30, 20, 10, 40}));
  // 5-5-5: red 31, green 16, blue 1 -> 0x7E01; red 1, green 2, blue 3 -> 0x0443.
  EXPECT_EQ(testbmp::storeRows(rows, 16), (Bytes{0x01, 0x7E, 0, 0, 0x43, 0x04, 0, 0}));
}

TEST(BmpBuilder, PacksFourBitIndicesHighNibbleFirst) {
  EXPECT_EQ(testbmp::storeIndexRows({{1, 2, 15}}, 4), (Bytes{0x12, 0xF0, 0, 0}));
}

}  // namespace

}  // namespace pixelvane
