// Every kind of file the reader refuses, with its result code, its exact
// diagnostic line and the 1 x 1 start-up picture, and the same refusal
// without a line when diagnostics are off; the pixel limit, checked before
// anything past the headers is read; and the file entry point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bmp_detail.h"
#include "picture_loading.h"

namespace pixelvane {

namespace {

using namespace load_test;
using bmp_detail::BmpCause;
using bmp_detail::BmpCode;
using bmp_detail::bmpCodeOf;
using testbmp::BmpLayout;

// One row of the refusal table. The bytes come from a function, so they are built when a test asks
// for them, and the two tests that share the table each work on a fresh copy.
struct Refusal {
  std::string name;
  std::function<std::vector<std::uint8_t>()> file;
  // Holds either a general LoadCode or a BmpCause, so one table can cover refusals known to every
  // format and those known only to the bitmap reader.
  BmpCode result;
  std::string text;  // the reason: the dialogue shows it after "BMP error: "

  // GoogleTest finds this by argument-dependent lookup and prints the case name when a test fails,
  // in place of a dump of the struct's raw bytes.
  friend void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }
};

// A 2 x 1 file with some header fields given; masks are written for
// compression 3 and 6 in Windows headers.
std::vector<std::uint8_t> headed(std::uint32_t infoSize, std::uint16_t bitCount,
                                 std::uint32_t compression, std::int32_t height = 1,
                                 std::int32_t width = 2) {
  // Height comes before width in the parameters, because most cases change only the height:
  // headed(40, 24, 0, -5, 0) is 0 wide and -5 high. withHeader takes the two the other way round.
  BmpLayout plan;
  plan.infoSize = infoSize;
  plan.width = width;
  plan.height = height;
  plan.bitCount = bitCount;
  plan.compression = compression;
  // Three separate, unbroken runs of eight bits. A case at compression 3 is therefore refused for
  // its depth or its kind, not for its masks, unless the case overwrites one of them.
  plan.masks = {0x00FF0000, 0x0000FF00, 0x000000FF};
  // Sixteen bytes are enough for the one row of two pixels even at 64 bits (2 x 8 bytes), so in
  // the default size a refusal cannot be put down to missing pixel data.
  plan.pixelData = std::vector<std::uint8_t>(16, 0x11);
  return testbmp::build(plan);
}

std::vector<std::uint8_t> windows(std::uint16_t bitCount, std::uint32_t compression,
                                  std::int32_t height = 1) {
  // The width stays at headed's default of 2. The 40-byte header matters to the meaning of the
  // compression field: 3 is bit fields and 4 is JPEG here, while a 64-byte OS/2 header gives the
  // same numbers other meanings.
  return headed(40, bitCount, compression, height);
}

// A well-formed 24-bit 1 x 1 file with some header fields changed.
std::vector<std::uint8_t> withHeader(std::int32_t width, std::int32_t height,
                                     std::uint16_t bitCount, std::uint32_t compression) {
  // Takes width first, then height. The pixel data is eight bytes whatever the size says, so a
  // header may announce a huge picture while the file itself stays tiny.
  BmpLayout plan;
  plan.width = width;
  plan.height = height;
  plan.bitCount = bitCount;
  plan.compression = compression;
  plan.pixelData = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};
  return testbmp::build(plan);
}

// The base that withSignature and firstBytes alter. It has to stay loadable, or their cases could
// be refused for some reason other than the bytes they change or cut.
std::vector<std::uint8_t> validFile() { return withHeader(1, 1, 24, 0); }

std::vector<std::uint8_t> bytes(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::vector<std::uint8_t> withSignature(char first, char second) {
  auto file = validFile();
  // Only the two signature bytes change; the headers and the pixel data stay well formed, so the
  // signature alone decides the result.
  file[0] = static_cast<std::uint8_t>(first);
  file[1] = static_cast<std::uint8_t>(second);
  return file;
}

std::vector<std::uint8_t> firstBytes(std::size_t count) {
  auto file = validFile();
  // Meant for counts below the file's length, such as 14 or 53. A larger count would not fail:
  // resize would append zero bytes instead.
  file.resize(count);
  return file;
}

// A 2 x 2 picture that loads.
const std::vector<std::vector<testbmp::Rgba>> kEarlier{{{1, 2, 3, 4}, {5, 6, 7, 8}},
                                                       {{9, 10, 11, 12}, {13, 14, 15, 16}}};

// What kEarlier should look like once loaded from a 32-bit file, top row first. Alpha is expected
// unchanged, which holds at 32 bits but not at 24, where it reads as 0.
Rows earlierPicture() {
  Rows p(2);
  for (std::size_t y = 0; y < 2; ++y) {
    for (const auto& c : kEarlier[y]) p[y].push_back(rgba(c.r, c.g, c.b, c.a));
  }
  return p;
}

// The Refusal table runs through both tests below: once with the default options, checking the
// exact line, and once with diagnostics off, checking that the code is the same and the line is
// gone.
class BitmapRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(BitmapRefusal, GivesItsCodeItsLineAndTheStartUpPicture) {
  const Refusal& r = GetParam();
  const LoadResult loaded = loadBytes(r.file());
  // bmpCodeOf is compared rather than loaded.code because several causes share one general code:
  // JPEG data and RLE4 at 8 bits both arrive as Unsupported, and only the bitmap cause tells them
  // apart.
  EXPECT_EQ(bmpCodeOf(loaded), r.result);
  EXPECT_FALSE(loaded.loaded());
  EXPECT_EQ(loaded.reason, r.text);
  // The format stays Unknown for just these two codes. ShortHeader counts as a bitmap even when
  // the file is the single byte X: one byte is too few to judge a signature, and the line measures
  // it against the bitmap headers.
  const bool chosen = r.result != LoadCode::NotAPicture && r.result != LoadCode::EmptyFile;
  EXPECT_EQ(loaded.format, chosen ? PictureFormat::Bmp : PictureFormat::Unknown);
  EXPECT_EQ(pictureOf(loaded.picture), blankPicture(1, 1));
}

TEST_P(BitmapRefusal, IsSilentWhenDiagnosticsAreOff) {
  const Refusal& r = GetParam();
  LoadOptions quiet;
  // Turning diagnostics off may remove only the text. The result code and the 1 x 1 picture must
  // match the run with diagnostics on.
  quiet.diagnose = false;
  const LoadResult loaded = loadBytes(r.file(), quiet);
  EXPECT_EQ(bmpCodeOf(loaded), r.result);
  EXPECT_EQ(loaded.reason, "");
  EXPECT_EQ(pictureOf(loaded.picture), blankPicture(1, 1));
}

std::vector<std::uint8_t> cut(std::vector<std::uint8_t> file, std::size_t length) {
  // For cutting files other than validFile. The full header length is 14 bytes plus the info size,
  // so a core file (14 + 12 = 26) is cut to 25 and a 16-byte OS/2 header (14 + 16 = 30) to 29.
  file.resize(length);
  return file;
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores. The short files show how the needed length is found: until the info size
// at offset 14 can be read, 54 bytes are assumed, which is why files of 1, 2 and 14 bytes all
// report "of 54". Cases with two faults fix which one is reported: a width of 0 with a height of
// -5 is a bad size.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BitmapRefusal,
    ::testing::Values(
        // Not a picture, empty, and too short for the headers, whatever the bytes say.
        Refusal{"SignatureMB", [] { return withSignature('M', 'B'); }, LoadCode::NotAPicture,
                "not a picture Pixelvane reads (it reads BMP, PNG, JPEG, GIF and WebP)"},
        Refusal{"SignatureLowerCase", [] { return withSignature('b', 'm'); }, LoadCode::NotAPicture,
                "not a picture Pixelvane reads (it reads BMP, PNG, JPEG, GIF and WebP)"},
        Refusal{"SignatureOnlyFirstByteRight", [] { return withSignature('B', 'A'); },
                LoadCode::NotAPicture,
                "not a picture Pixelvane reads (it reads BMP, PNG, JPEG, GIF and WebP)"},
        Refusal{"TextFile", [] { return bytes("hello, this is not a picture\n"); },
                LoadCode::NotAPicture,
                "not a picture Pixelvane reads (it reads BMP, PNG, JPEG, GIF and WebP)"},
        Refusal{"TwoWrongBytes", [] { return bytes("XY"); }, LoadCode::NotAPicture,
                "not a picture Pixelvane reads (it reads BMP, PNG, JPEG, GIF and WebP)"},
        Refusal{"Empty", [] { return bytes(""); }, LoadCode::EmptyFile, "the file is empty"},
        Refusal{"OneByteB", [] { return bytes("B"); }, LoadCode::ShortHeader,
                "file too short for the bitmap headers (1 of 54 bytes)"},
        Refusal{"OneByteOther", [] { return bytes("X"); }, LoadCode::ShortHeader,
                "file too short for the bitmap headers (1 of 54 bytes)"},
        Refusal{"SignatureOnly", [] { return bytes("BM"); }, LoadCode::ShortHeader,
                "file too short for the bitmap headers (2 of 54 bytes)"},
        Refusal{"FileHeaderOnly", [] { return firstBytes(14); }, LoadCode::ShortHeader,
                "file too short for the bitmap headers (14 of 54 bytes)"},
        Refusal{"OneByteShortOfHeaders", [] { return firstBytes(53); }, LoadCode::ShortHeader,
                "file too short for the bitmap headers (53 of 54 bytes)"},
        Refusal{"NotAPicture",
                [] {
                  // Four bytes are also too few for the headers, yet the expected code is
                  // NotAPicture. From two bytes on, the signature is judged before the length;
                  // only a file starting with BM goes on to be called short.
                  return std::vector<std::uint8_t>{'P', 'K', 3, 4};
                },
                LoadCode::NotAPicture,
                "not a picture Pixelvane reads (it reads BMP, PNG, JPEG, GIF and WebP)"},
        Refusal{"ShortWindowsHeader", [] { return cut(windows(24, 0), 40); }, LoadCode::ShortHeader,
                "file too short for the bitmap headers (40 of 54 bytes)"},
        Refusal{"ShortCoreHeader", [] { return cut(headed(12, 24, 0), 25); }, LoadCode::ShortHeader,
                "file too short for the bitmap headers (25 of 26 bytes)"},
        Refusal{"ShortOs2Header", [] { return cut(headed(16, 24, 0), 29); }, LoadCode::ShortHeader,
                "file too short for the bitmap headers (29 of 30 bytes)"},
        Refusal{"ZeroWidth", [] { return headed(40, 24, 0, 1, 0); }, LoadCode::BadSize,
                "unsupported picture size 0 x 1 (width and height must be at least 1)"},
        Refusal{"CoreZeroHeight", [] { return headed(12, 24, 0, 0); }, LoadCode::BadSize,
                "unsupported picture size 2 x 0 (width and height must be at least 1)"},
        Refusal{"TopDownZeroWidth", [] { return headed(40, 24, 0, -5, 0); }, LoadCode::BadSize,
                "unsupported picture size 0 x -5 (width and height must be at least 1)"},
        Refusal{"MostNegativeHeight", [] { return headed(40, 24, 0, INT32_MIN); },
                LoadCode::BadSize,
                "unsupported picture size 2 x -2147483648 (a top-down height of -2147483648 is out "
                "of range)"},
        Refusal{"CoreZeroWidth", [] { return headed(12, 24, 0, 1, 0); }, LoadCode::BadSize,
                "unsupported picture size 0 x 1 (width and height must be at least 1)"},
        Refusal{"ZeroHeight", [] { return withHeader(1, 0, 24, 0); }, LoadCode::BadSize,
                "unsupported picture size 1 x 0 (width and height must be at least 1)"},
        Refusal{"NegativeWidth", [] { return withHeader(-3, 1, 24, 0); }, LoadCode::BadSize,
                "unsupported picture size -3 x 1 (width and height must be at least 1)"},
        Refusal{"MostNegativeWidth", [] { return withHeader(INT32_MIN, 1, 24, 0); },
                LoadCode::BadSize,
                "unsupported picture size -2147483648 x 1 (width and height must be at least 1)"},
        Refusal{"TooLarge", [] { return headed(40, 24, 0, 1 << 20, 1 << 10); }, LoadCode::TooLarge,
                "picture of 1024 x 1048576 pixels is larger than the limit of 268435456 pixels"},
        Refusal{"BitCountThree", [] { return windows(3, 0); }, BmpCause::UnsupportedBitCount,
                "unsupported bit count 3"},
        Refusal{"ZeroBits", [] { return withHeader(1, 1, 0, 0); }, BmpCause::UnsupportedBitCount,
                "unsupported bit count 0"},
        Refusal{"FifteenBits", [] { return withHeader(1, 1, 15, 0); },
                BmpCause::UnsupportedBitCount, "unsupported bit count 15"},
        Refusal{"FortyEightBits", [] { return withHeader(1, 1, 48, 0); },
                BmpCause::UnsupportedBitCount, "unsupported bit count 48"},
        Refusal{"LargestBitCount", [] { return withHeader(1, 1, 0xFFFF, 0); },
                BmpCause::UnsupportedBitCount, "unsupported bit count 65535"},
        Refusal{"SixtyFourBits", [] { return windows(64, 0); }, BmpCause::SixtyFourBits,
                "unsupported bit count 64"},
        Refusal{"CoreSixteenBits", [] { return headed(12, 16, 0); }, BmpCause::UnsupportedBitCount,
                "unsupported bit count 16"},
        Refusal{"CoreThirtyTwoBits", [] { return headed(12, 32, 0); },
                BmpCause::UnsupportedBitCount, "unsupported bit count 32"},
        Refusal{"CoreTwoBits", [] { return headed(12, 2, 0); }, BmpCause::UnsupportedBitCount,
                "unsupported bit count 2"},
        Refusal{"Rle8At4Bits", [] { return windows(4, 1); }, BmpCause::RunLengthDepth,
                "unsupported compression 1 (run-length encoding)"},
        Refusal{"Rle8At24Bits", [] { return windows(24, 1); }, BmpCause::RunLengthDepth,
                "unsupported compression 1 (run-length encoding)"},
        Refusal{"Rle4At8Bits", [] { return windows(8, 2); }, BmpCause::RunLengthDepth,
                "unsupported compression 2 (run-length encoding)"},
        Refusal{"Rle4At1Bit", [] { return windows(1, 2); }, BmpCause::RunLengthDepth,
                "unsupported compression 2 (run-length encoding)"},
        Refusal{"TopDownRle8", [] { return windows(8, 1, -1); }, BmpCause::TopDownRunLength,
                "run-length encoded bitmaps cannot store their rows top-down (height -1)"},
        Refusal{"TopDownRle4", [] { return windows(4, 2, -1); }, BmpCause::TopDownRunLength,
                "run-length encoded bitmaps cannot store their rows top-down (height -1)"},
        Refusal{"BitFieldsAt24", [] { return windows(24, 3); }, BmpCause::BitFieldsDepth,
                "bit-field compression is supported only at 16 and 32 bits, not at 24"},
        Refusal{"BitFieldsAt8", [] { return windows(8, 3); }, BmpCause::BitFieldsDepth,
                "bit-field compression is supported only at 16 and 32 bits, not at 8"},
        Refusal{"BitFieldsAt4", [] { return withHeader(1, 1, 4, 3); }, BmpCause::BitFieldsDepth,
                "bit-field compression is supported only at 16 and 32 bits, not at 4"},
        Refusal{"AlphaBitFieldsAt16", [] { return windows(16, 6); }, BmpCause::AlphaBitFieldsDepth,
                "unsupported compression 6"},
        Refusal{"AlphaBitFieldsAt24", [] { return windows(24, 6); }, BmpCause::AlphaBitFieldsDepth,
                "unsupported compression 6"},
        Refusal{"Jpeg", [] { return windows(24, 4); }, BmpCause::Jpeg, "unsupported compression 4"},
        Refusal{"Png", [] { return windows(32, 5); }, BmpCause::Png, "unsupported compression 5"},
        Refusal{"CompressionSeven", [] { return windows(32, 7); }, BmpCause::UnknownCompression,
                "unsupported compression 7"},
        Refusal{"CompressionLargest", [] { return windows(32, 0xFFFFFFFF); },
                BmpCause::UnknownCompression, "unsupported compression 4294967295"},
        Refusal{"Os2Huffman", [] { return headed(64, 1, 3); }, BmpCause::Os2Huffman,
                "unsupported compression 3 (OS/2 Huffman 1D)"},
        Refusal{"Os2Rle24", [] { return headed(64, 24, 4); }, BmpCause::Os2Rle24,
                "unsupported compression 4 (OS/2 RLE24)"},
        Refusal{"Os2CompressionFive", [] { return headed(20, 24, 5); },
                BmpCause::UnknownCompression, "unsupported compression 5"},
        Refusal{"Os2TopDownRle8", [] { return headed(64, 8, 1, -2); }, BmpCause::TopDownRunLength,
                "run-length encoded bitmaps cannot store their rows top-down (height -2)"},
        Refusal{"BrokenMasks",
                [] {
                  auto file = windows(32, 3);
                  // Offset 54 is the red mask, straight after the 14-byte and 40-byte headers.
                  // 0x00F0F000 has bits 12-15 and 20-23 set with a gap between them, and its lower
                  // run also overlaps green's 0x0000FF00. Alpha prints as 0 because compression 3
                  // supplies only three masks after this header.
                  testbmp::setU32(file, 54, 0x00F0F000);
                  return file;
                },
                BmpCause::BrokenMasks,
                "colour masks red 0x00F0F000, green 0x0000FF00, blue 0x000000FF, alpha 0x00000000 "
                "are not separate unbroken runs of bits"}),
    [](const auto& tp) { return tp.param.name; });

// What a caller that knows no bitmap sees of the reader's own causes: a file
// that breaks the format is Broken, a kind of bitmap the reader does not
// read is Unsupported, and either way the cause rides along as the detail.
TEST(BitmapRefusalShared, BrokenFilesAndUnreadKindsAreToldApart) {
  // Built before the table because the mask has to be patched in place; the same change as in the
  // BrokenMasks refusal above.
  auto brokenMasks = windows(32, 3);
  testbmp::setU32(brokenMasks, 54, 0x00F0F000);
  const struct {
    const char* name;
    std::vector<std::uint8_t> file;
    // The general code expected. RLE4 at 8 bits and bit fields at 24 count as Unsupported, not
    // Broken; top-down run-length data counts as Broken.
    LoadCode shared;
  } cases[] = {
      {"TopDownRle8", windows(8, 1, -1), LoadCode::Broken},
      {"BrokenMasks", brokenMasks, LoadCode::Broken},
      {"FifteenBits", withHeader(1, 1, 15, 0), LoadCode::Unsupported},
      {"SixtyFourBits", windows(64, 0), LoadCode::Unsupported},
      {"Rle4At8Bits", windows(8, 2), LoadCode::Unsupported},
      {"BitFieldsAt24", windows(24, 3), LoadCode::Unsupported},
      {"Jpeg", windows(24, 4), LoadCode::Unsupported},
      {"Os2Rle24", headed(64, 24, 4), LoadCode::Unsupported},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LoadResult loaded = loadBytes(c.file);
    EXPECT_EQ(loaded.code, c.shared);
    // Only the presence of a cause is checked here. Which cause it is gets pinned by the
    // BitmapRefusal table.
    EXPECT_NE(loaded.detail, 0);
    EXPECT_EQ(loaded.format, PictureFormat::Bmp);
  }
}

// Headers announcing more than kMaxPixels pixels are refused from the
// headers alone: nothing past them is read, nothing is allocated.
struct HugeCase {
  std::string name;
  std::int32_t width, height;
  std::uint16_t bitCount;

  friend void PrintTo(const HugeCase& c, std::ostream* os) { *os << c.name; }
};

class BitmapTooLarge : public ::testing::TestWithParam<HugeCase> {};

TEST_P(BitmapTooLarge, FailsBeforeReadingPixelData) {
  const HugeCase& c = GetParam();
  // Guards the table itself: a case within the limit would prove nothing. Both factors are widened
  // before multiplying, since 65536 x 65536 is 2^32 and would not fit in 32 bits; the largest
  // case, INT32_MAX squared, stays below 2^62.
  ASSERT_GT(static_cast<std::uint64_t>(c.width) * static_cast<std::uint64_t>(c.height), kMaxPixels);
  // The file has only eight bytes after its headers, so a reader that went on to the rows would
  // run out of data instead of reporting the limit.
  const auto file = withHeader(c.width, c.height, c.bitCount, 0);
  // The test owns the stream, unlike with loadBytes, so that it can ask afterwards how far the
  // reader got.
  std::istringstream in(std::string(file.begin(), file.end()));
  const LoadResult result = loadPicture(in);
  EXPECT_EQ(result.code, LoadCode::TooLarge);
  EXPECT_TRUE(isOneLine(result.reason));
  EXPECT_NE(result.reason.find("limit"), std::string::npos) << result.reason;
  EXPECT_EQ(pictureOf(result.picture), blankPicture(1, 1));
  // 54 is 14 + 40, the end of the headers. A stream left in a failed state would give -1 here, so
  // this also shows that no read past the end was tried.
  EXPECT_EQ(in.tellg(), std::streampos(54));
}

// The limit is 2^28 = 268435456 pixels. The first two cases pass it by a single pixel, in width
// and in height; 16385 x 16384 = 268451840 passes it by 16384 with neither side large on its own.
INSTANTIATE_TEST_SUITE_P(Sizes, BitmapTooLarge,
                         ::testing::Values(HugeCase{"OnePixelOverLimitWide", (1 << 28) + 1, 1, 1},
                                           HugeCase{"OnePixelOverLimitTall", 1, (1 << 28) + 1, 24},
                                           HugeCase{"JustOverLimitSquare", 16385, 16384, 8},
                                           HugeCase{"Square65536", 65536, 65536, 32},
                                           HugeCase{"LargestBothWays", INT32_MAX, INT32_MAX, 32},
                                           HugeCase{"LargestBothWaysOneBit", INT32_MAX, INT32_MAX,
                                                    1},
                                           HugeCase{"LargestWidth", INT32_MAX, 1, 16}),
                         [](const auto& tp) { return tp.param.name; });

TEST(BitmapRefusalFile, LoadsFromDisk) {
  ScratchFile file;
  // Written at 32 bits so that the differing alpha values in kEarlier survive and can be compared.
  testbmp::writeFile(file.path(), testbmp::encode(kEarlier, 32));
  const LoadResult result = loadPictureFile(file.path());
  EXPECT_EQ(result.code, LoadCode::Complete);
  EXPECT_EQ(result.reason, "");
  EXPECT_EQ(pictureOf(result.picture), earlierPicture());
}

TEST(BitmapRefusalFile, DirectoryIsRefused) {
  // Whether a directory can be opened as a stream at all depends on the platform, so the test asks
  // for a refusal with a one-line reason and does not fix the code.
  const LoadResult result = loadPictureFile(std::filesystem::temp_directory_path());
  EXPECT_FALSE(result.loaded());
  EXPECT_TRUE(isOneLine(result.reason));
  EXPECT_EQ(pictureOf(result.picture), blankPicture(1, 1));
}

TEST(BitmapRefusalFile, MissingFileCannotBeOpened) {
  ScratchFile file;  // never written
  const LoadResult loaded = loadPictureFile(file.path());
  EXPECT_EQ(loaded.code, LoadCode::CannotOpen);
  // The path appears in the line as path().string() gives it, between plain double quotes.
  EXPECT_EQ(loaded.reason, "cannot open \"" + file.path().string() + "\" for reading");
  EXPECT_EQ(pictureOf(loaded.picture), blankPicture(1, 1));
}

// Each result has its own name. loadCodeName's switch names every code (the
// warnings-as-errors build fails on one it leaves out), so the codes from 0
// up to the first without a name are all of them.
TEST(LoadCodeNames, AreDistinct) {
  std::vector<std::string> names;
  // Comparing with a string_view compares characters, not addresses. The walk relies on the codes
  // being numbered from 0 without gaps: it would stop at the first unnamed number and leave later
  // codes unchecked.
  for (int n = 0; loadCodeName(static_cast<LoadCode>(n)) != std::string_view("?"); ++n) {
    names.emplace_back(loadCodeName(static_cast<LoadCode>(n)));
  }
  // Sorting brings equal names next to each other, so adjacent_find reaches the end only if there
  // are no duplicates.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

// The pixels the headers announce, without a load: what a caller sizes its
// work by. Headers a load would refuse announce none.
struct Announced {
  std::string name;
  std::vector<std::uint8_t> file;
  std::uint64_t pixels;
  // Cases that leave this out use the normal limit. Only the picture of 70000 x 70000 raises it.
  std::uint64_t maxPixels = kMaxPixels;
};

TEST(AnnouncedPixels, AreWhatALoadWouldAccept) {
  // This local vector hides the cut function above. Its 30 bytes already hold the width (offset
  // 18), the height (22) and the bit count (28), yet nothing may be announced, because the header
  // is not complete.
  std::vector<std::uint8_t> cut = headed(40, 24, 0, 3, 5);
  cut.resize(30);
  // A top-down height of -3 counts as 3 rows, so 5 x 3 gives 15. 70000 x 70000 = 4900000000 is
  // more than 32 bits can hold, and is accepted only because its limit is raised to 2^33. 8193 x
  // 32768 = 268468224 is just past the normal limit and gives 0, as does JPEG compression despite
  // its valid size.
  const std::vector<Announced> cases = {
      {"BottomUp", headed(40, 24, 0, 3, 5), 15},
      {"TopDown", headed(40, 24, 0, -3, 5), 15},
      {"Os2Core", headed(12, 8, 0, 3, 5), 15},
      {"PastFourGigapixels", headed(40, 24, 0, 70000, 70000), 4900000000, std::uint64_t{1} << 33},
      {"NotAPicture", {'P', '6', ' ', '1', ' ', '1'}, 0},
      {"ShortHeader", cut, 0},
      {"ZeroWidth", headed(40, 24, 0, 3, 0), 0},
      {"PastThePixelLimit", headed(40, 24, 0, 1 << 15, (1 << 13) + 1), 0},
      {"Jpeg", headed(40, 24, 4), 0},
  };
  for (const Announced& c : cases) {
    const std::string bytes(c.file.begin(), c.file.end());
    std::istringstream in(bytes);
    // The limit is passed by position, so this line depends on the order within LoadOptions. The
    // case name is added to the failure message because all cases share this one test.
    EXPECT_EQ(announcedPixels(in, LoadOptions{c.maxPixels}), c.pixels) << c.name;
  }
}

}  // namespace

}  // namespace pixelvane
