// Loads that fail: the picture they give (none of the file's), the one
// diagnostic line, the pixel limit, and the file entry point.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "picture_loading.h"

namespace pixelvane {

namespace {

using namespace load_test;
using testbmp::BmpLayout;

// A 2 x 2 picture that loads.
const std::vector<std::vector<testbmp::Rgba>> kEarlier{{{1, 2, 3, 4}, {5, 6, 7, 8}},
                                                       {{9, 10, 11, 12}, {13, 14, 15, 16}}};

// The picture that loading `kEarlier` must give, in the same row order, top row first. Alpha is
// carried over as it is, so this matches only a file stored at 32 bits; at 24 bits the alpha would
// load as 0.
Rows earlierPicture() {
  Rows p(2);
  for (std::size_t y = 0; y < 2; ++y) {
    for (const auto& c : kEarlier[y]) p[y].push_back(rgba(c.r, c.g, c.b, c.a));
  }
  return p;
}

// A well-formed 24-bit 1 x 1 file with some header fields changed.
std::vector<std::uint8_t> withHeader(std::int32_t width, std::int32_t height,
                                     std::uint16_t bitCount, std::uint32_t compression) {
  BmpLayout plan;
  plan.width = width;
  plan.height = height;
  plan.bitCount = bitCount;
  plan.compression = compression;
  // These 8 bytes stay the same whatever size the header announces. They cover the 1 x 1 case,
  // whose 24-bit row takes 4 bytes with padding, and keep the file tiny even when the header
  // claims billions of pixels.
  plan.pixelData = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};
  return testbmp::build(plan);
}

std::vector<std::uint8_t> validFile() { return withHeader(1, 1, 24, 0); }

// The length is that of the string, with no terminator added, so "" gives a file of no bytes at
// all.
std::vector<std::uint8_t> bytes(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Everything after the first two bytes remains valid, so the signature is the only ground for
// refusing the file.
std::vector<std::uint8_t> withSignature(char first, char second) {
  auto file = validFile();
  file[0] = static_cast<std::uint8_t>(first);
  file[1] = static_cast<std::uint8_t>(second);
  return file;
}

std::vector<std::uint8_t> firstBytes(std::size_t count) {
  auto file = validFile();
  // Cuts the file for counts below its length; a larger count would append zeros instead. The
  // headers end at 54 (14 + 40), so 53 leaves them one byte short.
  file.resize(count);
  return file;
}

struct FailCase {
  std::string name;
  // A function rather than the bytes themselves: the file is built when a test calls it, and each
  // call builds a new one.
  std::function<std::vector<std::uint8_t>()> file;
  std::string mentions;  // a word the diagnostic line must contain

  // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of
  // dumping the object's bytes.
  friend void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }
};

class BitmapFailedLoad : public ::testing::TestWithParam<FailCase> {};

// A refusal gives the 1 x 1 start-up picture, never part of the file's.
TEST_P(BitmapFailedLoad, ReportsOnceAndGivesTheStartUpPicture) {
  const FailCase& c = GetParam();
  const LoadResult result = loadBytes(c.file());
  EXPECT_FALSE(result.loaded());
  EXPECT_TRUE(isOneLine(result.reason));
  // The search is case-sensitive and accepts the words anywhere in the line, so the rest of the
  // wording can change without touching the cases.
  EXPECT_NE(result.reason.find(c.mentions), std::string::npos) << result.reason;
  EXPECT_EQ(pictureOf(result.picture), blankPicture(1, 1));
}

TEST_P(BitmapFailedLoad, SilentWhenDiagnosticsAreOff) {
  const FailCase& c = GetParam();
  LoadOptions quiet;
  quiet.diagnose = false;
  const LoadResult result = loadBytes(c.file(), quiet);
  EXPECT_FALSE(result.loaded());
  // The same bytes are loaded again with default options: switching diagnostics off may empty the
  // reason but must not change the code.
  EXPECT_EQ(result.code, loadBytes(c.file()).code);
  EXPECT_EQ(result.reason, "");
  EXPECT_EQ(pictureOf(result.picture), blankPicture(1, 1));
}

constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
// Negating this value does not fit in 32 bits (2147483648 against a largest value of 2147483647),
// so a top-down height of this size cannot simply have its sign flipped.
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();

// Each case runs through both tests above. The expected words also fix which check speaks first:
// "XY" and the 29-byte text are shorter than the headers yet must be called not a picture, while a
// lone "X" is too short to judge by signature and must be called short. An empty file has words of
// its own. Case names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BitmapFailedLoad,
    ::testing::Values(
        // Not a bitmap.
        FailCase{"SignatureMB", [] { return withSignature('M', 'B'); }, "BM"},
        FailCase{"SignatureLowerCase", [] { return withSignature('b', 'm'); }, "BM"},
        FailCase{"SignatureOnlyFirstByteRight", [] { return withSignature('B', 'A'); }, "BM"},
        FailCase{"TextFile", [] { return bytes("hello, this is not a picture\n"); },
                 "not a picture Pixelvane reads"},
        FailCase{"TwoWrongBytes", [] { return bytes("XY"); }, "not a picture Pixelvane reads"},
        FailCase{"Empty", [] { return bytes(""); }, "the file is empty"},
        // Too short for the headers, whatever the bytes say.
        FailCase{"OneByteB", [] { return bytes("B"); }, "short"},
        FailCase{"OneByteOther", [] { return bytes("X"); }, "short"},
        FailCase{"SignatureOnly", [] { return bytes("BM"); }, "short"},
        FailCase{"FileHeaderOnly", [] { return firstBytes(14); }, "short"},
        FailCase{"OneByteShortOfHeaders", [] { return firstBytes(53); }, "short"},
        // Compression.
        FailCase{"Rle8At4Bits", [] { return withHeader(1, 1, 4, 1); }, "compression 1"},
        FailCase{"Rle4At8Bits", [] { return withHeader(1, 1, 8, 2); }, "compression 2"},
        FailCase{"Rle8At24Bits", [] { return withHeader(1, 1, 24, 1); }, "compression 1"},
        FailCase{"BitfieldsAt24", [] { return withHeader(1, 1, 24, 3); }, "16 bits"},
        FailCase{"BitfieldsAt4", [] { return withHeader(1, 1, 4, 3); }, "16 bits"},
        FailCase{"BitfieldsAt8", [] { return withHeader(1, 1, 8, 3); }, "16 bits"},
        FailCase{"Jpeg", [] { return withHeader(1, 1, 24, 4); }, "compression 4"},
        FailCase{"Png", [] { return withHeader(1, 1, 24, 5); }, "compression 5"},
        FailCase{"CompressionLargest", [] { return withHeader(1, 1, 24, 0xFFFFFFFF); },
                 "compression 4294967295"},
        // Bit counts.
        FailCase{"ZeroBits", [] { return withHeader(1, 1, 0, 0); }, "bit count 0"},
        FailCase{"ThreeBits", [] { return withHeader(1, 1, 3, 0); }, "bit count 3"},
        FailCase{"FifteenBits", [] { return withHeader(1, 1, 15, 0); }, "bit count 15"},
        FailCase{"FortyEightBits", [] { return withHeader(1, 1, 48, 0); }, "bit count 48"},
        FailCase{"LargestBitCount", [] { return withHeader(1, 1, 0xFFFF, 0); }, "bit count 65535"},
        // Sizes below 1, top-down pictures included.
        FailCase{"ZeroWidth", [] { return withHeader(0, 1, 24, 0); }, "size"},
        FailCase{"ZeroHeight", [] { return withHeader(1, 0, 24, 0); }, "size"},
        FailCase{"NegativeWidth", [] { return withHeader(-3, 1, 24, 0); }, "size"},
        FailCase{"TopDownRle8", [] { return withHeader(1, -1, 8, 1); }, "top-down"},
        FailCase{"MostNegativeHeight", [] { return withHeader(1, kIntMin, 24, 0); }, "top-down"},
        FailCase{"MostNegativeWidth", [] { return withHeader(kIntMin, 1, 24, 0); }, "size"}),
    [](const auto& tp) { return tp.param.name; });

// Headers announcing more than kMaxPixels pixels are refused from the
// headers alone: nothing past them is read, nothing is allocated.
struct HugeCase {
  std::string name;
  std::int32_t width, height;
  // The limit counts pixels, not bytes, so a 1-bit picture over it is refused just like a 32-bit
  // one.
  std::uint16_t bitCount;

  friend void PrintTo(const HugeCase& c, std::ostream* os) { *os << c.name; }
};

class BitmapTooLarge : public ::testing::TestWithParam<HugeCase> {};

TEST_P(BitmapTooLarge, FailsBeforeReadingPixelData) {
  const HugeCase& c = GetParam();
  // Guards the case itself: if the limit is raised past it, the test stops here. Both sides are
  // widened before multiplying, because in 32 bits 65536 x 65536 would wrap to 0 and the largest
  // size squared to 1, both far below the limit.
  ASSERT_GT(static_cast<std::uint64_t>(c.width) * static_cast<std::uint64_t>(c.height), kMaxPixels);
  const auto file = withHeader(c.width, c.height, c.bitCount, 0);
  // The test holds the stream itself, so that it can ask for the read position after the load.
  std::istringstream in(std::string(file.begin(), file.end()));
  const LoadResult result = loadPicture(in);
  EXPECT_EQ(result.code, LoadCode::TooLarge);
  EXPECT_TRUE(isOneLine(result.reason));
  EXPECT_NE(result.reason.find("limit"), std::string::npos) << result.reason;
  EXPECT_EQ(pictureOf(result.picture), blankPicture(1, 1));
  // 54 is the end of the two headers (14 + 40), with the 8 stored bytes still unread. A read that
  // ran into the end of the stream would fail this too, since `tellg` then returns -1.
  EXPECT_EQ(in.tellg(), std::streampos(54));
}

// The sizes sit just above 1 << 28 (268435456) and at the extremes. 16385 x 16384 is 268451840,
// over by 16384; the largest width and height together give about 4.6e18, which still fits in 64
// bits.
INSTANTIATE_TEST_SUITE_P(Sizes, BitmapTooLarge,
                         ::testing::Values(HugeCase{"OnePixelOverLimitWide", (1 << 28) + 1, 1, 1},
                                           HugeCase{"OnePixelOverLimitTall", 1, (1 << 28) + 1, 24},
                                           HugeCase{"JustOverLimitSquare", 16385, 16384, 8},
                                           HugeCase{"Square65536", 65536, 65536, 32},
                                           HugeCase{"LargestBothWays", kIntMax, kIntMax, 32},
                                           HugeCase{"LargestBothWaysOneBit", kIntMax, kIntMax, 1},
                                           HugeCase{"LargestWidth", kIntMax, 1, 16}),
                         [](const auto& tp) { return tp.param.name; });

TEST(BitmapFile, LoadsFromDisk) {
  ScratchFile file;
  // Written at 32 bits because the expected picture includes the alpha values.
  testbmp::writeFile(file.path(), testbmp::encode(kEarlier, 32));
  const LoadResult result = loadPictureFile(file.path());
  EXPECT_EQ(result.code, LoadCode::Complete);
  EXPECT_EQ(result.reason, "");
  EXPECT_EQ(pictureOf(result.picture), earlierPicture());
}

TEST(BitmapFile, MissingFileCannotBeOpened) {
  ScratchFile file;  // never written
  const LoadResult result = loadPictureFile(file.path());
  EXPECT_EQ(result.code, LoadCode::CannotOpen);
  EXPECT_TRUE(isOneLine(result.reason));
  // Only the last part of the path is looked for, so the line may name the file with or without
  // its folder.
  EXPECT_NE(result.reason.find(file.path().filename().string()), std::string::npos)
      << result.reason;
  EXPECT_EQ(pictureOf(result.picture), blankPicture(1, 1));
}

TEST(BitmapFile, DirectoryIsRefused) {
  // A directory that already exists, so nothing has to be created. Whether it fails on opening or
  // on the first read depends on the platform, so any failing code passes.
  const LoadResult result = loadPictureFile(std::filesystem::temp_directory_path());
  EXPECT_FALSE(result.loaded());
  EXPECT_TRUE(isOneLine(result.reason));
  EXPECT_EQ(pictureOf(result.picture), blankPicture(1, 1));
}

}  // namespace

}  // namespace pixelvane
