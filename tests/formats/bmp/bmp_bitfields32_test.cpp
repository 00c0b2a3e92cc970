// 32-bit bit fields (compression 3) and alpha bit fields (compression 6):
// each channel is the pixel AND its mask, shifted down to the mask's lowest
// bit and scaled from the mask's width to 0-255; masks must be unbroken runs
// of bits that do not overlap.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bmp_detail.h"
#include "picture_loading.h"

namespace pixelvane {

namespace {

using namespace load_test;
using bmp_detail::BmpCause;
using bmp_detail::BmpCode;
using testbmp::BmpLayout;

// One row of the table below: a single stored pixel, the masks to read it through and what must
// come out. The rows are aggregates filled by position, so adding or moving a field means changing
// each MaskCase in the table.
struct MaskCase {
  std::string name;
  std::uint32_t compression;
  // Under compression 3 this size decides whether alphaMask counts: at 52 bytes the header ends
  // after the blue mask, at 56 it also holds the alpha mask.
  std::uint32_t infoSize;
  std::array<std::uint32_t, 3> masks;  // red, green, blue
  std::optional<std::uint32_t> alphaMask;
  std::uint32_t value;  // the stored pixel, little-endian
  // Holds either a general LoadCode or a bitmap-specific BmpCause, so loads and failures share one
  // table.
  BmpCode result;
  // Left as {} in the broken-mask rows, where the test returns before reading it.
  Pixel expected;  // for loads

  // GoogleTest finds this by argument-dependent lookup and shows a failing case by its name
  // instead of a dump of its bytes.
  friend void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }
};

// Builds a 1 x 1 file from the case. A 32-bit pixel fills its four-byte row exactly, so the pixel
// data needs no padding.
std::vector<std::uint8_t> fileOf(const MaskCase& c) {
  BmpLayout plan;
  plan.bitCount = 32;
  plan.compression = c.compression;
  plan.infoSize = c.infoSize;
  plan.masks = c.masks;
  plan.alphaMask = c.alphaMask;
  // Lowest byte first: 0x80112233 is stored as 33 22 11 80.
  for (int shift = 0; shift < 32; shift += 8) {
    plan.pixelData.push_back(static_cast<std::uint8_t>((c.value >> shift) & 0xFFu));
  }
  return testbmp::build(plan);
}

class BitmapThirtyTwoBitFields : public ::testing::TestWithParam<MaskCase> {};

TEST_P(BitmapThirtyTwoBitFields, AppliesMasks) {
  const MaskCase& c = GetParam();
  const LoadResult loaded = loadBytes(fileOf(c));
  // Asserted, not expected, because the checks below depend on which kind of result this is.
  ASSERT_EQ(bmp_detail::bmpCodeOf(loaded), c.result);
  // A refused file must still give a one-line reason and a blank picture of the size its header
  // states.
  if (c.result != LoadCode::Complete) {
    EXPECT_TRUE(isOneLine(loaded.reason));
    EXPECT_EQ(pictureOf(loaded.picture), blankPicture(1, 1));
    return;
  }
  EXPECT_EQ(loaded.reason, "");
  EXPECT_EQ(pixelOf(loaded.picture, 0, 0), c.expected);
}

constexpr std::array<std::uint32_t, 3> kBytes{0x00FF0000, 0x0000FF00, 0x000000FF};
// Ten bits each from the top of bit 29 down, which leaves bits 30 and 31 for the alpha mask
// 0xC0000000.
constexpr std::array<std::uint32_t, 3> k101010{0x3FF00000, 0x000FFC00, 0x000003FF};
constexpr std::uint32_t kV5 = 124;
// 40 bytes plus four masks of 4 bytes; kV2 is one mask shorter.
constexpr std::uint32_t kV3 = 56;
constexpr std::uint32_t kV2 = 52;
constexpr BmpCode kComplete = LoadCode::Complete;
constexpr BmpCode kBroken = BmpCause::BrokenMasks;

// Worked values: in TenTenTenTwoMixed red is 512 * 255 / 1023 = 127.6, so 128, blue is 1020 * 255
// / 1023 = 254.3, so 254, and alpha is 1 of 3, so 85. In OneBitAndThreeBitMasks, 0xB & 0xE is 0xA,
// shifted down by one to 5. AlphaBitFieldsBrokenAlpha has the mask 0xF0F00000, which has a gap and
// also overlaps red. The lambda turns each name into part of the test's name, so names must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Masks, BitmapThirtyTwoBitFields,
    ::testing::Values(
        // 8-bit masks: the stored bytes unchanged.
        MaskCase{"ByteMasksWithAlpha", 3, kV5, kBytes, 0xFF000000, 0x80112233, kComplete,
                 rgba(0x11, 0x22, 0x33, 0x80)},
        MaskCase{"ByteMasksNoAlphaMask", 3, kV5, kBytes, 0, 0x80112233, kComplete,
                 rgba(0x11, 0x22, 0x33, 0)},
        // A 40-byte header holds no alpha mask, whatever follows the others.
        MaskCase{"ByteMasksFortyByteHeader", 3, 40, kBytes, 0xFF000000, 0x80112233, kComplete,
                 rgba(0x11, 0x22, 0x33, 0)},
        MaskCase{"ByteMasksV2HeaderNoAlpha", 3, kV2, kBytes, 0xFF000000, 0x80112233, kComplete,
                 rgba(0x11, 0x22, 0x33, 0)},
        MaskCase{"ByteMasksV3HeaderAlpha", 3, kV3, kBytes, 0xFF000000, 0x80112233, kComplete,
                 rgba(0x11, 0x22, 0x33, 0x80)},
        // Other orders of the bytes.
        MaskCase{"RgbaByteOrder",
                 3,
                 kV5,
                 {0xFF000000, 0x00FF0000, 0x0000FF00},
                 0x000000FF,
                 0x11223380,
                 kComplete,
                 rgba(0x11, 0x22, 0x33, 0x80)},
        // 10-10-10-2: each channel scaled to 0-255 with rounding.
        MaskCase{"TenTenTenTwoFull", 3, kV5, k101010, 0xC0000000, 0xFFFFFFFF, kComplete,
                 rgba(255, 255, 255, 255)},
        MaskCase{"TenTenTenTwoMixed", 3, kV5, k101010, 0xC0000000,
                 (1u << 30) | (512u << 20) | (1u << 10) | 1020u, kComplete, rgba(128, 0, 254, 85)},
        MaskCase{"TenTenTenTwoNoAlpha", 3, kV5, k101010, 0, 0xFFFFFFFF, kComplete,
                 rgba(255, 255, 255, 0)},
        // Narrow masks: 1 bit is 0 or 255; 3 bits go in steps of 255/7 (5 is 182).
        MaskCase{"OneBitAndThreeBitMasks",
                 3,
                 kV5,
                 {0x1, 0xE, 0},
                 0,
                 0xB,
                 kComplete,
                 rgba(255, 182, 0, 0)},
        // A mask of 32 bits alone; the others 0.
        MaskCase{"WholeWordRed",
                 3,
                 kV5,
                 {0xFFFFFFFF, 0, 0},
                 0,
                 0x80000000,
                 kComplete,
                 rgba(128, 0, 0, 0)},
        MaskCase{
            "ZeroMasksGiveZero", 3, kV5, {0, 0, 0}, 0, 0xFFFFFFFF, kComplete, rgba(0, 0, 0, 0)},
        // Compression 6: four masks at 54, whatever the header.
        MaskCase{"AlphaBitFieldsFortyByteHeader", 6, 40, kBytes, 0xFF000000, 0x80112233, kComplete,
                 rgba(0x11, 0x22, 0x33, 0x80)},
        MaskCase{"AlphaBitFieldsOddMasks",
                 6,
                 40,
                 {0x0000F000, 0x00000F00, 0x000000F0},
                 0x0000000F,
                 0x00001234,
                 kComplete,
                 rgba(17, 34, 51, 68)},
        // Broken masks fail.
        MaskCase{"GapInsideRedMask", 3, kV5, {0x00FF00FF, 0x0000FF00, 0}, 0, 0, kBroken, {}},
        MaskCase{
            "RedOverlapsGreen", 3, kV5, {0x00FFF000, 0x0000FF00, 0x000000FF}, 0, 0, kBroken, {}},
        MaskCase{"AlphaOverlapsBlue", 3, kV5, kBytes, 0x000000F0, 0, kBroken, {}},
        MaskCase{"AlphaBitFieldsBrokenAlpha", 6, 40, kBytes, 0x0F0F0000u << 4, 0, kBroken, {}}),
    [](const auto& tp) { return tp.param.name; });

// Wide pictures, so the byte-mask paths and the scaled path cover whole rows.
TEST(BitmapThirtyTwoBitFieldsRows, ByteMasksMatchUncompressed) {
  const auto colours = samplePicture(13, 3);
  // Rows are stored blue, green, red, alpha; read as a little-endian word, that is the layout
  // kBytes and 0xFF000000 describe.
  const std::vector<std::uint8_t> stored = testbmp::storeRows(colours, 32);
  // The same stored bytes are read with and without an alpha mask, so only the alpha of the result
  // may differ.
  for (const std::uint32_t alpha : {0xFF000000u, 0u}) {
    SCOPED_TRACE(alpha);
    BmpLayout plan;
    plan.width = 13;
    plan.height = 3;
    plan.bitCount = 32;
    plan.compression = 3;
    plan.infoSize = 124;
    plan.masks = kBytes;
    plan.alphaMask = alpha;
    plan.pixelData = stored;
    const LoadResult result = loadBytes(testbmp::build(plan));
    ASSERT_EQ(result.code, LoadCode::Complete);
    Rows expected;
    for (const auto& row : colours) {
      expected.emplace_back();
      // With a zero alpha mask the stored fourth byte must be ignored and alpha come out as 0.
      for (const auto& c : row) expected.back().push_back(rgba(c.r, c.g, c.b, alpha ? c.a : 0));
    }
    EXPECT_EQ(pictureOf(result.picture), expected);
  }
}

// The size fields survive the cut but the masks don't, so the result is a blank picture of the
// stated size, reported as truncated and not as broken masks.
TEST(BitmapThirtyTwoBitFieldsRows, CutBeforeTheMasksIsWhite) {
  BmpLayout plan;
  plan.width = 2;
  plan.bitCount = 32;
  plan.compression = 3;
  plan.infoSize = 124;
  plan.masks = kBytes;
  plan.pixelData = std::vector<std::uint8_t>(8, 7);
  auto file = testbmp::build(plan);
  // The masks take bytes 54 to 65, so 60 bytes end halfway through the green one.
  file.resize(60);
  const LoadResult loaded = loadBytes(file);
  EXPECT_EQ(loaded.code, LoadCode::Truncated);
  EXPECT_TRUE(isOneLine(loaded.reason));
  EXPECT_EQ(pictureOf(loaded.picture), blankPicture(2, 1));
}

}  // namespace

}  // namespace pixelvane
