// Files whose data ends early: the load counts as done, rows from the first
// incomplete one upward stay white with Alpha 0, and one line explains it.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "picture_loading.h"

namespace pixelvane {

namespace {

using namespace load_test;
using testbmp::BmpLayout;

// Shortens sample files, or points their headers past the end, and checks that a load keeps the
// complete bottom rows and whitens the rest. Expected pictures come from keepBottomRows(), or from
// a blank picture where no row can arrive. One suite cuts at chosen row boundaries and just before
// the next, another tries each prefix length, and a third damages header fields and runs through
// each feed. The closing tests cover throwing streams, reused memory and switched-off diagnostics.
constexpr auto kWidth = static_cast<std::size_t>(testbmp::kSampleWidth);
constexpr auto kHeight = static_cast<std::size_t>(testbmp::kSampleHeight);

// The picture once only the bottom `rows` stored rows arrived.
Rows keepBottomRows(const Rows& full, std::size_t rows) {
  Rows out = full;
  // Adding rows to y, rather than subtracting it from kHeight, keeps the unsigned arithmetic from
  // wrapping when rows exceeds the height. In a picture of height 4 with one row kept, y = 0, 1
  // and 2 turn white and y = 3 stays.
  for (std::size_t y = 0; y + rows < kHeight; ++y) out[y].assign(kWidth, kWhite);
  return out;
}

struct Cut {
  std::uint16_t bitCount;
  // Counted in file order, so these are the bottom rows of the picture.
  std::size_t completeRows;
  bool partOfNextRow;  // all but one byte of the next row is present as well

  // GoogleTest calls this to describe the parameter in its output instead of dumping raw bytes.
  friend void PrintTo(const Cut& c, std::ostream* os) {
    *os << c.bitCount << " bits, " << c.completeRows << " complete rows"
        << (c.partOfNextRow ? " and part of the next" : "");
  }
};

class BitmapTruncatedRows : public ::testing::TestWithParam<Cut> {};

TEST_P(BitmapTruncatedRows, RowsFromFirstIncompleteOneUpAreWhite) {
  const Cut& cut = GetParam();
  const Sample s = sampleFile(cut.bitCount);
  // One byte short is the tightest incomplete row: it must come out white even if just padding is
  // missing.
  const std::size_t extra = cut.partOfNextRow ? s.rowBytes - 1 : 0;
  std::vector<std::uint8_t> file = s.file;
  // completeRows must stay below the sample's height. Past that, resize() would append zeros
  // instead of cutting, and the load would have nothing to report.
  file.resize(s.pixelOffset + cut.completeRows * s.rowBytes + extra);

  const LoadResult result = loadBytes(file);
  // loaded() also holds for a truncated file, so the line in reason is what tells it from a
  // complete one.
  EXPECT_TRUE(result.loaded());
  EXPECT_TRUE(isOneLine(result.reason));
  ASSERT_EQ(result.picture.width(), static_cast<int>(kWidth));
  ASSERT_EQ(result.picture.height(), static_cast<int>(kHeight));
  EXPECT_EQ(pictureOf(result.picture), keepBottomRows(s.picture, cut.completeRows));
}

// Six depths, three row counts and two endings make 36 cases. Zero rows without a part leaves just
// the headers and any palette or masks.
std::vector<Cut> cuts() {
  std::vector<Cut> out;
  for (const std::uint16_t bits : std::vector<std::uint16_t>{1, 4, 8, 16, 24, 32}) {
    for (std::size_t rows : {0u, 1u, 3u}) {
      out.push_back({bits, rows, false});
      out.push_back({bits, rows, true});
    }
  }
  return out;
}

// Names must be unique and use only letters, digits and underscores, so all three fields go in, as
// in 24bit_3rows_andPartOfNext.
INSTANTIATE_TEST_SUITE_P(Depths, BitmapTruncatedRows, ::testing::ValuesIn(cuts()),
                         [](const auto& tp) {
                           return std::to_string(tp.param.bitCount) + "bit_" +
                                  std::to_string(tp.param.completeRows) + "rows" +
                                  (tp.param.partOfNextRow ? "_andPartOfNext" : "");
                         });

// Every prefix of a file: below 54 bytes the load fails and resets; from there
// on it succeeds with the rows that are complete, and says so unless the file
// is whole.
struct PrefixCase {
  std::string name;
  std::uint16_t bitCount;
  std::uint32_t compression;
  // Size of the info header: 40, 108 for V4 or 124 for V5.
  std::uint32_t infoSize;

  friend void PrintTo(const PrefixCase& c, std::ostream* os) { *os << c.name; }
};

class BitmapEveryPrefix : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(BitmapEveryPrefix, LoadsWhatIsPresent) {
  const PrefixCase& c = GetParam();
  const Sample s = sampleFile(c.bitCount, c.compression, c.infoSize);
  // The upper bound is inclusive, so the last pass loads the whole file and expects an empty
  // reason.
  for (std::size_t length = 0; length <= s.file.size(); ++length) {
    SCOPED_TRACE("first " + std::to_string(length) + " bytes");
    const std::vector<std::uint8_t> prefix(s.file.begin(),
                                           s.file.begin() + static_cast<std::ptrdiff_t>(length));
    const LoadResult result = loadBytes(prefix);
    // 54 is the 14-byte file header plus a 40-byte info header. The same threshold applies to the
    // cases with longer headers, whose remaining fields may be cut off.
    if (length < 54) {
      EXPECT_FALSE(result.loaded());
      EXPECT_TRUE(isOneLine(result.reason));
      EXPECT_EQ(pictureOf(result.picture), blankPicture(1, 1));
      continue;
    }
    EXPECT_TRUE(result.loaded());
    // Between byte 54 and the pixel data there are no rows yet. Without this test the unsigned
    // subtraction would wrap to a huge row count.
    const std::size_t rows = length < s.pixelOffset ? 0 : (length - s.pixelOffset) / s.rowBytes;
    if (length == s.file.size()) {
      EXPECT_EQ(result.reason, "");
    } else {
      EXPECT_TRUE(isOneLine(result.reason));
    }
    EXPECT_EQ(pictureOf(result.picture), keepBottomRows(s.picture, rows));
  }
}

INSTANTIATE_TEST_SUITE_P(Files, BitmapEveryPrefix,
                         ::testing::Values(PrefixCase{"OneBit", 1, 0, 40},
                                           PrefixCase{"FourBit", 4, 0, 40},
                                           PrefixCase{"EightBit", 8, 0, 40},
                                           PrefixCase{"SixteenBit", 16, 0, 40},
                                           PrefixCase{"EightBitV4Header", 8, 0, 108},
                                           PrefixCase{"SixteenBitBitfields", 16, 3, 40},
                                           PrefixCase{"SixteenBitBitfieldsV5", 16, 3, 124},
                                           PrefixCase{"TwentyFourBit", 24, 0, 40},
                                           PrefixCase{"ThirtyTwoBit", 32, 0, 40}),
                         [](const auto& tp) { return tp.param.name; });

// Headers that place the pixel data beyond the end of the file.
struct FarCase {
  std::string name;
  std::uint32_t offBits;
  std::uint32_t infoSize;

  friend void PrintTo(const FarCase& c, std::ostream* os) { *os << c.name; }
};

class BitmapDataBeyondEnd : public ::testing::TestWithParam<std::tuple<FarCase, Feed>> {};

std::vector<std::uint8_t> farFile(const FarCase& c) {
  auto file = sampleFile(24).file;
  // Byte 10 holds bfOffBits and byte 14 the info header's size. The rest of the file stays a valid
  // 24-bit sample, so the picture keeps its size and loses only its pixels.
  testbmp::setU32(file, 10, c.offBits);
  testbmp::setU32(file, 14, c.infoSize);
  return file;
}

TEST_P(BitmapDataBeyondEnd, GivesWhitePicture) {
  const auto& [far, feed] = GetParam();
  const LoadResult result = loadVia(feed, farFile(far));
  EXPECT_TRUE(result.loaded());
  EXPECT_TRUE(isOneLine(result.reason));
  EXPECT_EQ(pictureOf(result.picture), blankPicture(kWidth, kHeight));
}

// In the last two cases bfOffBits keeps the usual 54, so the header size alone must push the data
// out of reach. In 32 bits 14 + 0xFFFFFFFF would wrap to 13, a place inside the file. The offset
// 200 depends on the sample being small: a larger one with whole rows after that byte would not
// come out all white.
INSTANTIATE_TEST_SUITE_P(
    Offsets, BitmapDataBeyondEnd,
    ::testing::Combine(::testing::Values(FarCase{"LargestOffBits", 0xFFFFFFFFu, 40},
                                         FarCase{"OffBitsJustPastEnd", 200, 40},
                                         FarCase{"LargestInfoSize", 54, 0xFFFFFFFFu},
                                         FarCase{"LargeInfoSize", 54, 1u << 20}),
                       ::testing::ValuesIn(kFeeds)),
    [](const auto& tp) {
      return std::get<0>(tp.param).name + "_" + nameOf(std::get<1>(tp.param));
    });

TEST(BitmapTruncatedStream, StreamWithExceptionsEnabledIsHandledTheSame) {
  const Sample s = sampleFile(24);
  std::vector<std::uint8_t> file = s.file;
  // Two whole rows and one byte of the third.
  file.resize(s.pixelOffset + 2 * s.rowBytes + 1);
  std::istringstream in(std::string(file.begin(), file.end()));
  // With this mask, reading past the end throws from inside the stream, and loadPicture() must not
  // let that escape.
  in.exceptions(std::ios::failbit | std::ios::badbit | std::ios::eofbit);
  LoadResult result;
  EXPECT_NO_THROW(result = loadPicture(in));
  EXPECT_EQ(result.code, LoadCode::Truncated);
  EXPECT_TRUE(isOneLine(result.reason));
  EXPECT_EQ(pictureOf(result.picture), keepBottomRows(s.picture, 2));
}

TEST(BitmapTruncatedStream, ReloadDoesNotKeepRowsOfTheEarlierPicture) {
  // The same picture complete and then cut short: the missing rows must come
  // out white, not as they were in the first load's memory.
  for (const std::uint16_t bits : std::vector<std::uint16_t>{8, 24}) {
    SCOPED_TRACE(std::to_string(bits) + " bits");
    const Sample s = sampleFile(bits);
    {
      // The inner scope frees this picture before the second load, which makes it likely that the
      // allocator hands out the same memory again.
      const LoadResult whole = loadBytes(s.file);
      ASSERT_TRUE(whole.loaded());
      ASSERT_EQ(pictureOf(whole.picture), s.picture);
    }
    std::vector<std::uint8_t> file = s.file;
    file.resize(s.pixelOffset + s.rowBytes);
    const LoadResult result = loadBytes(file);
    EXPECT_TRUE(result.loaded());
    EXPECT_TRUE(isOneLine(result.reason));
    EXPECT_EQ(pictureOf(result.picture), keepBottomRows(s.picture, 1));
  }
}

TEST(BitmapTruncatedStream, SilentWhenDiagnosticsAreOff) {
  const Sample s = sampleFile(16);
  std::vector<std::uint8_t> file = s.file;
  // Rows are padded to multiples of four bytes, so three extra bytes can't complete a second one.
  file.resize(s.pixelOffset + s.rowBytes + 3);
  LoadOptions quiet;
  // Turning diagnostics off empties the reason only; the code and the pixels stay as they would be
  // with it on.
  quiet.diagnose = false;
  const LoadResult result = loadBytes(file, quiet);
  EXPECT_EQ(result.code, LoadCode::Truncated);
  EXPECT_EQ(result.reason, "");
  EXPECT_EQ(pictureOf(result.picture), keepBottomRows(s.picture, 1));
}

}  // namespace

}  // namespace pixelvane
