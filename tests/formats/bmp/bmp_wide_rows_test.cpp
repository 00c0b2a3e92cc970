// Rows longer than the reader's 1 MiB read buffer are read in pieces; every
// depth must come out the same as a narrow picture would, including where a
// piece ends inside a row and where the file ends inside a piece.
#include <gtest/gtest.h>

#include <ostream>

#include "picture_loading.h"

namespace pixelvane {

namespace {

using namespace load_test;

constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

// Widths just over one buffer per row, no multiple of 8 pixels, and (but at
// 32 bits) with padding at the end of each row.
constexpr std::pair<std::uint16_t, std::size_t> kWidths[] = {
    {1, 8388655}, {4, 2097169}, {8, 1048587}, {16, 524291}, {24, 349529}, {32, 262147}};

struct WideCase {
  std::uint16_t bitCount;
  friend std::ostream& operator<<(std::ostream& out, const WideCase& c) {
    return out << c.bitCount << " bits";
  }
};

std::size_t wideWidth(std::uint16_t bitCount) {
  for (const auto& [bits, width] : kWidths) {
    if (bits == bitCount) return width;
  }
  return 0;
}

Pixel expectedPixel(std::uint16_t bitCount, std::size_t x, std::size_t y,
                    const std::vector<Entry>& palette) {
  if (bitCount <= 8) {
    return fromEntry(palette[(x * 7 + y * 3 + x * y) % (std::size_t{1} << bitCount)]);
  }
  return expectedAt(sampleColour(x, y), bitCount);
}

std::vector<std::uint8_t> widePicture(std::uint16_t bitCount, const std::vector<Entry>& palette) {
  const std::size_t width = wideWidth(bitCount);
  if (bitCount <= 8) {
    return testbmp::encodeIndexed(sampleIndices(width, 2, bitCount), bitCount, palette);
  }
  return testbmp::encode(samplePicture(width, 2), bitCount);
}

// Whether the picture holds the wide sample, with its top `whiteRows` rows
// white (Alpha 0) instead; on failure, names the first pixel that differs.
::testing::AssertionResult rowsMatch(const Picture& picture, std::uint16_t bitCount,
                                     const std::vector<Entry>& palette, std::size_t whiteRows) {
  for (int y = 0; y < picture.height(); ++y) {
    const auto row = picture.row(y);
    for (std::size_t x = 0; x < row.size(); ++x) {
      const Pixel want = static_cast<std::size_t>(y) < whiteRows
                             ? kWhite
                             : expectedPixel(bitCount, x, static_cast<std::size_t>(y), palette);
      if (!(row[x] == want)) {
        return ::testing::AssertionFailure() << "row " << y << ", column " << x << " differs";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

std::vector<Entry> widePalette(std::uint16_t bitCount) {
  return bitCount <= 8 ? samplePalette(std::size_t{1} << bitCount) : std::vector<Entry>{};
}

class WideRows : public testing::TestWithParam<WideCase> {};

TEST_P(WideRows, DecodeLikeNarrowOnes) {
  const std::uint16_t bits = GetParam().bitCount;
  const std::vector<Entry> palette = widePalette(bits);
  const LoadResult result = loadBytes(widePicture(bits, palette));
  ASSERT_TRUE(result.loaded()) << result.reason;
  EXPECT_EQ(result.reason, "");
  ASSERT_EQ(static_cast<std::size_t>(result.picture.width()), wideWidth(bits));
  ASSERT_EQ(result.picture.height(), 2);
  EXPECT_TRUE(rowsMatch(result.picture, bits, palette, 0));
}

// The wide picture at the depth with its last `dropped` bytes cut off: the
// load reports one line and leaves the top row (stored last) white.
::testing::AssertionResult topRowWhiteWithout(std::uint16_t bits, std::size_t dropped) {
  const std::vector<Entry> palette = widePalette(bits);
  std::vector<std::uint8_t> bytes = widePicture(bits, palette);
  bytes.resize(bytes.size() - dropped);
  const LoadResult result = loadBytes(bytes);
  if (!result.loaded())
    return ::testing::AssertionFailure() << "the load failed: " << result.reason;
  if (!isOneLine(result.reason)) {
    return ::testing::AssertionFailure() << "not one line of report: " << result.reason;
  }
  return rowsMatch(result.picture, bits, palette, 1);
}

TEST_P(WideRows, AFileEndingInsideTheTopRowLeavesItWhite) {
  const std::uint16_t bits = GetParam().bitCount;
  // Keep only the top row's first piece and a little more.
  const std::size_t rowBytes = testbmp::rowBytes(static_cast<std::int32_t>(wideWidth(bits)), bits);
  EXPECT_TRUE(topRowWhiteWithout(bits, rowBytes - kBufferBytes - 1));
}

INSTANTIATE_TEST_SUITE_P(Depths, WideRows,
                         testing::Values(WideCase{1}, WideCase{4}, WideCase{8}, WideCase{16},
                                         WideCase{24}, WideCase{32}));

// Every depth but 32 bits, whose rows are never padded.
class PaddedWideRows : public testing::TestWithParam<WideCase> {};

TEST_P(PaddedWideRows, AFileEndingInTheLastRowsPaddingLeavesItWhite) {
  const std::uint16_t bits = GetParam().bitCount;
  const std::size_t width = wideWidth(bits);
  const std::size_t rowBytes = testbmp::rowBytes(static_cast<std::int32_t>(width), bits);
  ASSERT_GT(rowBytes, (width * bits + 7) / 8) << "the picture's rows must end in padding";
  EXPECT_TRUE(topRowWhiteWithout(bits, 1));
}

INSTANTIATE_TEST_SUITE_P(Depths, PaddedWideRows,
                         testing::Values(WideCase{1}, WideCase{4}, WideCase{8}, WideCase{16},
                                         WideCase{24}));

}  // namespace

}  // namespace pixelvane
