// Every kind of file the reader refuses, with its result code: one line of
// diagnostics and the 1 x 1 start-up picture (the earlier picture for a file
// that is not a bitmap).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "bitmap_test_support.h"

namespace pixelvane {

namespace {

using namespace bitmap_test;
using testbmp::BmpLayout;

// Pairs a file with the one code it must give. The file is a function, so it is built when its
// test runs.
struct Refusal {
  std::string name;
  std::function<std::vector<std::uint8_t>()> file;
  BitmapResult result;

  friend void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }
};

// A 2 x 1 file with some header fields given; masks are written for
// compression 3 and 6 in Windows headers.
std::vector<std::uint8_t> headed(std::uint32_t infoSize, std::uint16_t bitCount,
                                 std::uint32_t compression, std::int32_t height = 1,
                                 std::int32_t width = 2) {
  BmpLayout plan;
  plan.infoSize = infoSize;
  plan.width = width;
  plan.height = height;
  plan.bitCount = bitCount;
  plan.compression = compression;
  plan.masks = {0x00FF0000, 0x0000FF00, 0x000000FF};
  // Sixteen bytes hold a row of two pixels even at 64 bits each, so the one-row files are not
  // refused for missing pixels.
  plan.pixelData = std::vector<std::uint8_t>(16, 0x11);
  return testbmp::build(plan);
}

// The 40-byte Windows header, with the width left at 2.
std::vector<std::uint8_t> windows(std::uint16_t bitCount, std::uint32_t compression,
                                  std::int32_t height = 1) {
  return headed(40, bitCount, compression, height);
}

class BitmapRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(BitmapRefusal, GivesItsCodeAndOneLine) {
  const Refusal& r = GetParam();
  Bitmap bmp;
  const auto earlier = testbmp::encode(samplePicture(2, 2), 32);
  ASSERT_EQ(load(bmp, earlier).result, BitmapResult::Complete);
  // Read back from the bitmap, so the comparison below does not depend on how samplePicture is
  // encoded.
  const Picture before = pictureOf(bmp);
  const Loaded loaded = load(bmp, r.file());
  EXPECT_EQ(loaded.result, r.result);
  EXPECT_FALSE(isLoaded(loaded.result));
  EXPECT_TRUE(isOneLine(loaded.diagnostics));
  // NotABitmap is the one code that leaves the earlier picture in place.
  EXPECT_EQ(pictureOf(bmp), r.result == BitmapResult::NotABitmap ? before : blankPicture(1, 1));
}

// Used to end a file inside its headers. With the 14-byte file header, a 12-byte header ends at 26
// and a 16-byte one at 30, so lengths 25 and 29 are one byte short.
std::vector<std::uint8_t> cut(std::vector<std::uint8_t> file, std::size_t length) {
  file.resize(length);
  return file;
}

// The header's size decides what a compression number means: 3 is bit fields in a 40-byte header
// but Huffman in a 64-byte one, and 4 is JPEG in the first but 24-bit run lengths in the second.
// Height comes before width in the calls, so TooLarge is 1024 wide and 1048576 high, 2^30 pixels.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BitmapRefusal,
    ::testing::Values(
        Refusal{"NotABitmap",
                [] {
                  return std::vector<std::uint8_t>{'P', 'K', 3, 4};
                },
                BitmapResult::NotABitmap},
        Refusal{"ShortWindowsHeader", [] { return cut(windows(24, 0), 40); },
                BitmapResult::ShortHeader},
        Refusal{"ShortCoreHeader", [] { return cut(headed(12, 24, 0), 25); },
                BitmapResult::ShortHeader},
        Refusal{"ShortOs2Header", [] { return cut(headed(16, 24, 0), 29); },
                BitmapResult::ShortHeader},
        Refusal{"ZeroWidth", [] { return headed(40, 24, 0, 1, 0); }, BitmapResult::BadSize},
        Refusal{"CoreZeroHeight", [] { return headed(12, 24, 0, 0); }, BitmapResult::BadSize},
        Refusal{"CoreZeroWidth", [] { return headed(12, 24, 0, 1, 0); }, BitmapResult::BadSize},
        Refusal{"TooLarge", [] { return headed(40, 24, 0, 1 << 20, 1 << 10); },
                BitmapResult::TooLarge},
        Refusal{"BitCountThree", [] { return windows(3, 0); }, BitmapResult::UnsupportedBitCount},
        Refusal{"SixtyFourBits", [] { return windows(64, 0); }, BitmapResult::SixtyFourBits},
        Refusal{"CoreSixteenBits", [] { return headed(12, 16, 0); },
                BitmapResult::UnsupportedBitCount},
        Refusal{"CoreThirtyTwoBits", [] { return headed(12, 32, 0); },
                BitmapResult::UnsupportedBitCount},
        Refusal{"CoreTwoBits", [] { return headed(12, 2, 0); }, BitmapResult::UnsupportedBitCount},
        Refusal{"Rle8At4Bits", [] { return windows(4, 1); }, BitmapResult::RunLengthDepth},
        Refusal{"Rle8At24Bits", [] { return windows(24, 1); }, BitmapResult::RunLengthDepth},
        Refusal{"Rle4At8Bits", [] { return windows(8, 2); }, BitmapResult::RunLengthDepth},
        Refusal{"Rle4At1Bit", [] { return windows(1, 2); }, BitmapResult::RunLengthDepth},
        Refusal{"TopDownRle8", [] { return windows(8, 1, -1); }, BitmapResult::TopDownRunLength},
        Refusal{"TopDownRle4", [] { return windows(4, 2, -1); }, BitmapResult::TopDownRunLength},
        Refusal{"BitFieldsAt24", [] { return windows(24, 3); }, BitmapResult::BitFieldsDepth},
        Refusal{"BitFieldsAt8", [] { return windows(8, 3); }, BitmapResult::BitFieldsDepth},
        Refusal{"AlphaBitFieldsAt16", [] { return windows(16, 6); },
                BitmapResult::AlphaBitFieldsDepth},
        Refusal{"AlphaBitFieldsAt24", [] { return windows(24, 6); },
                BitmapResult::AlphaBitFieldsDepth},
        Refusal{"Jpeg", [] { return windows(24, 4); }, BitmapResult::Jpeg},
        Refusal{"Png", [] { return windows(32, 5); }, BitmapResult::Png},
        Refusal{"CompressionSeven", [] { return windows(32, 7); },
                BitmapResult::UnknownCompression},
        Refusal{"CompressionLargest", [] { return windows(32, 0xFFFFFFFF); },
                BitmapResult::UnknownCompression},
        Refusal{"Os2Huffman", [] { return headed(64, 1, 3); }, BitmapResult::Os2Huffman},
        Refusal{"Os2Rle24", [] { return headed(64, 24, 4); }, BitmapResult::Os2Rle24},
        Refusal{"Os2CompressionFive", [] { return headed(20, 24, 5); },
                BitmapResult::UnknownCompression},
        Refusal{"Os2TopDownRle8", [] { return headed(64, 8, 1, -2); },
                BitmapResult::TopDownRunLength},
        Refusal{"BrokenMasks",
                [] {
                  auto file = windows(32, 3);
                  // Offset 54 is the first mask, right after the 14 + 40 bytes of headers. The
                  // value sets bits 12 to 15 and 20 to 23 with a gap between them, and a mask has
                  // to be one unbroken run.
                  testbmp::setU32(file, 54, 0x00F0F000);
                  return file;
                },
                BitmapResult::BrokenMasks}),
    [](const auto& tp) { return tp.param.name; });

// loadFile returns the code itself, so a file that cannot be opened is told apart from one with a
// short header.
TEST(BitmapRefusalFile, MissingFileCannotBeOpened) {
  ScratchFile file;  // never written
  std::ostringstream diagnostics;
  Bitmap bmp;
  EXPECT_EQ(bmp.loadFile(file.path(), diagnostics), BitmapResult::CannotOpen);
  EXPECT_TRUE(isOneLine(diagnostics.str()));
}

// Each result has its own name.
TEST(BitmapResultNames, AreDistinct) {
  std::vector<std::string> names;
  // Relies on the codes being numbered from 0 without gaps and on UnknownCompression being the
  // last; a code added after it would not be checked.
  for (int n = 0; n <= static_cast<int>(BitmapResult::UnknownCompression); ++n) {
    names.emplace_back(bitmapResultName(static_cast<BitmapResult>(n)));
  }
  // adjacent_find sees only equal neighbours, so the names are sorted first.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  // A single "?" would still be distinct from the rest, so it is ruled out separately.
  EXPECT_EQ(std::count(names.begin(), names.end(), "?"), 0);
}

// The pixels the headers announce, without a load: what a caller sizes its
// work by. Headers a load would refuse announce none.
struct Announced {
  std::string name;
  std::vector<std::uint8_t> file;
  // 0 when a load would refuse the headers.
  std::uint64_t pixels;
  // Rows that leave this out use the reader's own limit.
  std::uint64_t maxPixels = Bitmap::kMaxPixels;
};

// The size arguments are height, then width: 3 and 5 give 15, and a height of -3 counts as 3 rows.
// 70000 x 70000 is 4900000000, more than 32 bits hold, and is accepted only because its row raises
// the limit to 2^33. The row past the limit is 8193 x 32768, or 32768 pixels more than 2^28.
TEST(AnnouncedPixels, AreWhatALoadWouldAccept) {
  std::vector<std::uint8_t> cut = headed(40, 24, 0, 3, 5);
  // Thirty bytes still include the width and height, which end at byte 26, yet an incomplete
  // header must announce nothing.
  cut.resize(30);
  const std::vector<Announced> cases = {
      {"BottomUp", headed(40, 24, 0, 3, 5), 15},
      {"TopDown", headed(40, 24, 0, -3, 5), 15},
      {"Os2Core", headed(12, 8, 0, 3, 5), 15},
      {"PastFourGigapixels", headed(40, 24, 0, 70000, 70000), 4900000000, std::uint64_t{1} << 33},
      {"NotABitmap", {'P', '6', ' ', '1', ' ', '1'}, 0},
      {"ShortHeader", cut, 0},
      {"ZeroWidth", headed(40, 24, 0, 3, 0), 0},
      {"PastThePixelLimit", headed(40, 24, 0, 1 << 15, (1 << 13) + 1), 0},
      {"Jpeg", headed(40, 24, 4), 0},
  };
  for (const Announced& c : cases) {
    const std::string bytes(c.file.begin(), c.file.end());
    std::istringstream in(bytes);
    EXPECT_EQ(announcedPixels(in, BitmapLoadOptions{c.maxPixels}), c.pixels) << c.name;
  }
}

}  // namespace

}  // namespace pixelvane
