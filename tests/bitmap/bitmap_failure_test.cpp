// Loads that fail: what the picture holds afterwards, the one diagnostic line,
// the pixel limit, and the file-level entry points.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "bitmap_test_support.h"

namespace pixelvane {

namespace {

using namespace bitmap_test;
using testbmp::BmpLayout;

// A 2 x 2 picture loaded before each failing load, so that "unchanged" and
// "reset" can be told apart.
const std::vector<std::vector<testbmp::Rgba>> kEarlier{{{1, 2, 3, 4}, {5, 6, 7, 8}},
                                                       {{9, 10, 11, 12}, {13, 14, 15, 16}}};

// What a load of kEarlier at 32 bits must give. The fourth value of each pixel is expected back
// too, since that depth has room for it.
Picture earlierPicture() {
  Picture p(2);
  for (std::size_t y = 0; y < 2; ++y) {
    for (const auto& c : kEarlier[y]) p[y].push_back(rgba(c.r, c.g, c.b, c.a));
  }
  return p;
}

// Checks the starting picture as well as the load, so a later "unchanged" rests on known pixels.
// The ASSERT macros need a void function and leave only this one: after a failure here the calling
// test still runs on.
void loadEarlier(Bitmap& bmp) {
  const LoadResult result = loadBytes(bmp, testbmp::encode(kEarlier, 32));
  ASSERT_TRUE(result.ok);
  ASSERT_EQ(pictureOf(bmp), earlierPicture());
}

// A well-formed 24-bit 1 x 1 file with some header fields changed.
std::vector<std::uint8_t> withHeader(std::int32_t width, std::int32_t height,
                                     std::uint16_t bitCount, std::uint32_t compression) {
  BmpLayout plan;
  plan.width = width;
  plan.height = height;
  plan.bitCount = bitCount;
  plan.compression = compression;
  // Eight bytes are more than a 1 x 1 picture needs at 24 bits, where a row is padded to 4 bytes.
  // The failure therefore comes from the header and not from missing pixels.
  plan.pixelData = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};
  return testbmp::build(plan);
}

// The starting point for withSignature and firstBytes, so what they change is the one reason their
// files fail.
std::vector<std::uint8_t> validFile() { return withHeader(1, 1, 24, 0); }

// Copies the characters without a terminating zero, so an empty text gives a file of no bytes.
std::vector<std::uint8_t> bytes(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// The signature is the first two bytes of the file; the rest stays a valid bitmap.
std::vector<std::uint8_t> withSignature(char first, char second) {
  auto file = validFile();
  file[0] = static_cast<std::uint8_t>(first);
  file[1] = static_cast<std::uint8_t>(second);
  return file;
}

// Meant for counts below the file's length, since resize would pad a longer one with zeros. The
// headers take 14 + 40 = 54 bytes, so 53 is one byte short of them.
std::vector<std::uint8_t> firstBytes(std::size_t count) {
  auto file = validFile();
  file.resize(count);
  return file;
}

// Unchanged expects the 2 x 2 picture loaded before, Reset a blank 1 x 1 picture.
enum class After { Unchanged, Reset };

struct FailCase {
  std::string name;
  // A function rather than the bytes, so that the file is built when its test runs and not while
  // the cases are registered.
  std::function<std::vector<std::uint8_t>()> file;
  After after;
  std::string mentions;  // a word the diagnostic line must contain

  // GoogleTest finds this by argument lookup and prints the case's name, as a std::function has no
  // readable form.
  friend void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }
};

class BitmapFailedLoad : public ::testing::TestWithParam<FailCase> {};

// The failing load runs over a picture of another size than the blank one, so a reset and an
// untouched picture cannot be confused.
TEST_P(BitmapFailedLoad, ReportsOnceAndLeavesTheExpectedPicture) {
  const FailCase& c = GetParam();
  Bitmap bmp;
  loadEarlier(bmp);
  const LoadResult result = loadBytes(bmp, c.file());
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(isOneLine(result.diagnostics));
  EXPECT_NE(result.diagnostics.find(c.mentions), std::string::npos) << result.diagnostics;
  EXPECT_EQ(pictureOf(bmp), c.after == After::Reset ? blankPicture(1, 1) : earlierPicture());
}

// Runs the same files without messages: switching warnings off may change neither the result nor
// the picture left behind.
TEST_P(BitmapFailedLoad, SilentWhenWarningsAreOff) {
  const FailCase& c = GetParam();
  Bitmap bmp;
  loadEarlier(bmp);
  LoadResult result;
  {
    // Lives for the load alone; leaving the block must switch the warnings on again before the
    // check that follows it.
    const WarningsOff quiet;
    result = loadBytes(bmp, c.file());
  }
  // The flag is shared by the whole test program, so one left off would silence the loads of later
  // tests.
  EXPECT_TRUE(bitmapWarnings);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.diagnostics, "");
  EXPECT_EQ(pictureOf(bmp), c.after == After::Reset ? blankPicture(1, 1) : earlierPicture());
}

constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
// Has no positive counterpart in 32 bits: negating it to get the row count of a top-down picture
// would overflow.
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();

// The signature is judged before the length, as soon as two bytes are there: "XY" and the 29-byte
// text are not bitmaps and keep the picture, while "X" and "BM" are too short and reset it. The
// words looked for tell the reasons apart, so a file refused for another reason than its row
// intends fails the test.
INSTANTIATE_TEST_SUITE_P(
    Cases, BitmapFailedLoad,
    ::testing::Values(
        // Not a bitmap: the earlier picture stays.
        FailCase{"SignatureMB", [] { return withSignature('M', 'B'); }, After::Unchanged, "BM"},
        FailCase{"SignatureLowerCase", [] { return withSignature('b', 'm'); }, After::Unchanged,
                 "BM"},
        FailCase{"SignatureOnlyFirstByteRight", [] { return withSignature('B', 'A'); },
                 After::Unchanged, "BM"},
        FailCase{"TextFile", [] { return bytes("hello, this is not a picture\n"); },
                 After::Unchanged, "BM"},
        FailCase{"TwoWrongBytes", [] { return bytes("XY"); }, After::Unchanged, "BM"},
        // Too short for the headers: reset, whatever the bytes say.
        FailCase{"Empty", [] { return bytes(""); }, After::Reset, "short"},
        FailCase{"OneByteB", [] { return bytes("B"); }, After::Reset, "short"},
        FailCase{"OneByteOther", [] { return bytes("X"); }, After::Reset, "short"},
        FailCase{"SignatureOnly", [] { return bytes("BM"); }, After::Reset, "short"},
        FailCase{"FileHeaderOnly", [] { return firstBytes(14); }, After::Reset, "short"},
        FailCase{"OneByteShortOfHeaders", [] { return firstBytes(53); }, After::Reset, "short"},
        // Compression.
        FailCase{"Rle8At4Bits", [] { return withHeader(1, 1, 4, 1); }, After::Reset,
                 "compression 1"},
        FailCase{"Rle4At8Bits", [] { return withHeader(1, 1, 8, 2); }, After::Reset,
                 "compression 2"},
        FailCase{"Rle8At24Bits", [] { return withHeader(1, 1, 24, 1); }, After::Reset,
                 "compression 1"},
        FailCase{"BitfieldsAt24", [] { return withHeader(1, 1, 24, 3); }, After::Reset, "16 bits"},
        FailCase{"BitfieldsAt4", [] { return withHeader(1, 1, 4, 3); }, After::Reset, "16 bits"},
        FailCase{"BitfieldsAt8", [] { return withHeader(1, 1, 8, 3); }, After::Reset, "16 bits"},
        FailCase{"Jpeg", [] { return withHeader(1, 1, 24, 4); }, After::Reset, "compression 4"},
        FailCase{"Png", [] { return withHeader(1, 1, 24, 5); }, After::Reset, "compression 5"},
        FailCase{"CompressionLargest", [] { return withHeader(1, 1, 24, 0xFFFFFFFF); },
                 After::Reset, "compression 4294967295"},
        // Bit counts.
        FailCase{"ZeroBits", [] { return withHeader(1, 1, 0, 0); }, After::Reset, "bit count 0"},
        FailCase{"ThreeBits", [] { return withHeader(1, 1, 3, 0); }, After::Reset, "bit count 3"},
        FailCase{"FifteenBits", [] { return withHeader(1, 1, 15, 0); }, After::Reset,
                 "bit count 15"},
        FailCase{"FortyEightBits", [] { return withHeader(1, 1, 48, 0); }, After::Reset,
                 "bit count 48"},
        FailCase{"LargestBitCount", [] { return withHeader(1, 1, 0xFFFF, 0); }, After::Reset,
                 "bit count 65535"},
        // Sizes below 1, top-down pictures included.
        FailCase{"ZeroWidth", [] { return withHeader(0, 1, 24, 0); }, After::Reset, "size"},
        FailCase{"ZeroHeight", [] { return withHeader(1, 0, 24, 0); }, After::Reset, "size"},
        FailCase{"NegativeWidth", [] { return withHeader(-3, 1, 24, 0); }, After::Reset, "size"},
        FailCase{"TopDownRle8", [] { return withHeader(1, -1, 8, 1); }, After::Reset, "top-down"},
        FailCase{"MostNegativeHeight", [] { return withHeader(1, kIntMin, 24, 0); }, After::Reset,
                 "top-down"},
        FailCase{"MostNegativeWidth", [] { return withHeader(kIntMin, 1, 24, 0); }, After::Reset,
                 "size"}),
    [](const auto& tp) { return tp.param.name; });

// Headers announcing more than Bitmap::kMaxPixels pixels are refused from the
// headers alone: nothing past them is read, nothing is allocated.
struct HugeCase {
  std::string name;
  // Signed 32-bit values, as the header stores them.
  std::int32_t width, height;
  std::uint16_t bitCount;

  friend void PrintTo(const HugeCase& c, std::ostream* os) { *os << c.name; }
};

class BitmapTooLarge : public ::testing::TestWithParam<HugeCase> {};

TEST_P(BitmapTooLarge, FailsBeforeReadingPixelData) {
  const HugeCase& c = GetParam();
  // Guards the table: a size within the limit would test nothing here. Both sides are widened
  // before multiplying, since 65536 x 65536 is 2^32 and would wrap to 0 in 32 bits.
  ASSERT_GT(static_cast<std::uint64_t>(c.width) * static_cast<std::uint64_t>(c.height),
            Bitmap::kMaxPixels);
  const auto file = withHeader(c.width, c.height, c.bitCount, 0);
  // The stream is built here instead of through loadBytes because its position is needed after the
  // load.
  std::istringstream in(std::string(file.begin(), file.end()));
  std::ostringstream diagnostics;
  Bitmap bmp;
  loadEarlier(bmp);
  EXPECT_FALSE(bmp.readFromStream(in, diagnostics));
  EXPECT_TRUE(isOneLine(diagnostics.str()));
  EXPECT_NE(diagnostics.str().find("limit"), std::string::npos) << diagnostics.str();
  EXPECT_EQ(pictureOf(bmp), blankPicture(1, 1));
  // 54 is the end of the headers, 14 + 40 bytes, so not even the colour table of the 1-bit and
  // 8-bit cases was read. A read that ran past the end would make tellg return -1.
  EXPECT_EQ(in.tellg(), std::streampos(54));
}

// The square case is close to the limit: 16385 x 16384 is 268451840, or 16384 more than 1 << 28.
INSTANTIATE_TEST_SUITE_P(Sizes, BitmapTooLarge,
                         ::testing::Values(HugeCase{"OnePixelOverLimitWide", (1 << 28) + 1, 1, 1},
                                           HugeCase{"OnePixelOverLimitTall", 1, (1 << 28) + 1, 24},
                                           HugeCase{"JustOverLimitSquare", 16385, 16384, 8},
                                           HugeCase{"Square65536", 65536, 65536, 32},
                                           HugeCase{"LargestBothWays", kIntMax, kIntMax, 32},
                                           HugeCase{"LargestBothWaysOneBit", kIntMax, kIntMax, 1},
                                           HugeCase{"LargestWidth", kIntMax, 1, 16}),
                         [](const auto& tp) { return tp.param.name; });

TEST(BitmapReload, SuccessfulLoadReplacesEarlierPicture) {
  Bitmap bmp;
  loadEarlier(bmp);
  const std::vector<std::vector<testbmp::Rgba>> wide{
      {{200, 100, 50, 25}, {1, 1, 1, 1}, {2, 2, 2, 2}}};
  ASSERT_TRUE(loadBytes(bmp, testbmp::encode(wide, 24)).ok);
  // A 24-bit file stores no alpha, so the 25, 1 and 2 given above come back as 0. The new shape,
  // one row of three, shows that nothing of the 2 x 2 picture is left.
  EXPECT_EQ(pictureOf(bmp), (Picture{{rgba(200, 100, 50, 0), rgba(1, 1, 1, 0), rgba(2, 2, 2, 0)}}));
}

// Two failures in a row: the first must keep the picture and the second, run-length compression at
// 24 bits, must still clear it.
TEST(BitmapReload, FailedLoadAfterNotABitmapStillResets) {
  Bitmap bmp;
  loadEarlier(bmp);
  EXPECT_FALSE(loadBytes(bmp, withSignature('X', 'Y')).ok);
  EXPECT_EQ(pictureOf(bmp), earlierPicture());
  EXPECT_FALSE(loadBytes(bmp, withHeader(1, 1, 24, 1)).ok);
  EXPECT_EQ(pictureOf(bmp), blankPicture(1, 1));
}

TEST(BitmapFile, LoadsFromDisk) {
  ScratchFile file;
  testbmp::writeFile(file.path(), testbmp::encode(kEarlier, 32));
  std::ostringstream diagnostics;
  Bitmap bmp;
  EXPECT_TRUE(bmp.readFromFile(file.path(), diagnostics));
  EXPECT_EQ(diagnostics.str(), "");
  EXPECT_EQ(pictureOf(bmp), earlierPicture());
}

TEST(BitmapFile, MissingFileResets) {
  ScratchFile file;  // never written
  std::ostringstream diagnostics;
  Bitmap bmp;
  loadEarlier(bmp);
  EXPECT_FALSE(bmp.readFromFile(file.path(), diagnostics));
  EXPECT_TRUE(isOneLine(diagnostics.str()));
  // Only the file name is looked for, so the message may give the path in whatever form it likes.
  EXPECT_NE(diagnostics.str().find(file.path().filename().string()), std::string::npos)
      << diagnostics.str();
  // A file that cannot be opened counts as a failed load, not as "not a bitmap", so the earlier
  // picture goes.
  EXPECT_EQ(pictureOf(bmp), blankPicture(1, 1));
}

// Some platforms refuse to open a directory and others fail at the first read. The test holds for
// both, as it asks for one line and a reset without naming the reason.
TEST(BitmapFile, DirectoryResets) {
  std::ostringstream diagnostics;
  Bitmap bmp;
  loadEarlier(bmp);
  EXPECT_FALSE(bmp.readFromFile(std::filesystem::temp_directory_path(), diagnostics));
  EXPECT_TRUE(isOneLine(diagnostics.str()));
  EXPECT_EQ(pictureOf(bmp), blankPicture(1, 1));
}

// Sends std::cout to a string for one scope.
class CaptureStdout {
 public:
  // Swaps the buffer of std::cout and keeps the old one, which the destructor puts back before
  // captured_ is destroyed.
  CaptureStdout() : saved_(std::cout.rdbuf(captured_.rdbuf())) {}
  ~CaptureStdout() { std::cout.rdbuf(saved_); }
  // A copy would put the saved buffer back a second time, so copying is ruled out.
  CaptureStdout(const CaptureStdout&) = delete;
  CaptureStdout& operator=(const CaptureStdout&) = delete;
  std::string text() const { return captured_.str(); }

 private:
  // Must stay declared before saved_: members are initialised in this order, and the initialiser
  // of saved_ already uses this stream's buffer.
  std::ostringstream captured_;
  std::streambuf* saved_;
};

TEST(BitmapFile, OneArgumentFormReportsOnStandardOutput) {
  ScratchFile file;
  testbmp::writeFile(file.path(), withHeader(1, 1, 24, 1));
  Bitmap bmp;
  std::string printed;
  // Starts as the opposite of the expected result, so the check passes only if the load sets it.
  bool ok = true;
  {
    // The checks wait until this scope ends, because GoogleTest reports failures on standard
    // output and they would be captured too.
    const CaptureStdout capture;
    ok = bmp.readFromFile(file.path());
    printed = capture.text();
  }
  EXPECT_FALSE(ok);
  EXPECT_TRUE(isOneLine(printed));
  EXPECT_NE(printed.find("compression 1"), std::string::npos) << printed;
}

TEST(BitmapFile, OneArgumentFormLoadsQuietly) {
  ScratchFile file;
  testbmp::writeFile(file.path(), testbmp::encode(kEarlier, 32));
  Bitmap bmp;
  std::string printed;
  bool ok = false;
  {
    // A successful load must print nothing at all, which only a capture around the call can show.
    const CaptureStdout capture;
    ok = bmp.readFromFile(file.path());
    printed = capture.text();
  }
  EXPECT_TRUE(ok);
  EXPECT_EQ(printed, "");
  EXPECT_EQ(pictureOf(bmp), earlierPicture());
}

}  // namespace

}  // namespace pixelvane
