// Header fields that lie, at every depth: each file either fails with one
// line of explanation and a 1 x 1 picture, or loads at the size it announces
// with what it cannot supply left white. When PIXELVANE_MALFORMED_DIR names a
// folder, every file of these tables is also saved there, for measuring the
// reader's time and memory on each one outside the test runner.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "picture_loading.h"

namespace pixelvane {

namespace {

using namespace load_test;
using Bytes = std::vector<std::uint8_t>;

struct Depth {
  std::string name;
  std::uint16_t bits;
  std::uint32_t compression;
};

const Depth kDepths[] = {{"1bit", 1, 0},        {"4bit", 4, 0},   {"8bit", 8, 0},  {"16bit", 16, 0},
                         {"16bitMasks", 16, 3}, {"24bit", 24, 0}, {"32bit", 32, 0}};

constexpr std::int32_t kWidth = testbmp::kSampleWidth;
constexpr std::int32_t kHeight = testbmp::kSampleHeight;

// A sound 5 x 4 file at the depth, and the picture it holds.
Sample sample(const Depth& d) { return sampleFile(d.bits, d.compression); }

enum class Outcome {
  Whole,    // loads the sample picture, nothing to report
  Flipped,  // loads the sample picture upside down (rows read as top-down)
  White,    // loads at the announced size, all white, one line of report
  Fails,    // refused, one line of report, 1 x 1
};

struct Lie {
  std::string name;
  std::function<void(Bytes&)> apply;
  Outcome outcome;
  std::string diagnostic;  // a part of the report line; empty for Whole
};

void setI32(Bytes& f, std::size_t at, std::int32_t v) {
  testbmp::setU32(f, at, static_cast<std::uint32_t>(v));
}

const Lie kLies[] = {
    {"OffBitsLargest", [](Bytes& f) { testbmp::setU32(f, 10, 0xFFFFFFFFu); }, Outcome::White,
     "before the pixel data"},
    {"OffBitsPastTheEnd",
     [](Bytes& f) { testbmp::setU32(f, 10, static_cast<std::uint32_t>(f.size() + 1)); },
     Outcome::White, "before the pixel data"},
    {"InfoSizeZero", [](Bytes& f) { testbmp::setU32(f, 14, 0); }, Outcome::Whole, ""},
    // 12 is the OS/2 core header, whose 16-bit bit count at offset 24 is here
    // the high half of the height: 0.
    {"InfoSizeTwelve", [](Bytes& f) { testbmp::setU32(f, 14, 12); }, Outcome::Fails, "bit count 0"},
    {"InfoSizeLargest", [](Bytes& f) { testbmp::setU32(f, 14, 0xFFFFFFFFu); }, Outcome::White,
     "before the pixel data"},
    {"InfoSizePastTheEnd",
     [](Bytes& f) { testbmp::setU32(f, 14, static_cast<std::uint32_t>(f.size())); }, Outcome::White,
     "before the pixel data"},
    {"WidthLargest", [](Bytes& f) { setI32(f, 18, 0x7FFFFFFF); }, Outcome::Fails, "limit"},
    {"HeightLargest", [](Bytes& f) { setI32(f, 22, 0x7FFFFFFF); }, Outcome::Fails, "limit"},
    {"BothLargest",
     [](Bytes& f) {
       setI32(f, 18, 0x7FFFFFFF);
       setI32(f, 22, 0x7FFFFFFF);
     },
     Outcome::Fails, "limit"},
    {"WidthZero", [](Bytes& f) { setI32(f, 18, 0); }, Outcome::Fails, "at least 1"},
    {"HeightZero", [](Bytes& f) { setI32(f, 22, 0); }, Outcome::Fails, "at least 1"},
    {"WidthNegative", [](Bytes& f) { setI32(f, 18, -kWidth); }, Outcome::Fails, "at least 1"},
    {"HeightNegative", [](Bytes& f) { setI32(f, 22, -kHeight); }, Outcome::Flipped, ""},
    {"HeightMostNegative", [](Bytes& f) { setI32(f, 22, INT32_MIN); }, Outcome::Fails, "top-down"},
    {"WidthMostNegative", [](Bytes& f) { setI32(f, 18, INT32_MIN); }, Outcome::Fails, "at least 1"},
    {"OnePixelOverTheLimit",
     [](Bytes& f) {
       setI32(f, 18, (1 << 14) + 1);
       setI32(f, 22, 1 << 14);
     },
     Outcome::Fails, "limit"},
    {"SignatureOnlyThenZeros", [](Bytes& f) { std::fill(f.begin() + 2, f.end(), 0); },
     Outcome::Fails, "bit count 0"},
};

struct Case {
  Depth depth;
  Lie lie;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.depth.name << " " << c.lie.name; }

std::vector<Case> allCases() {
  std::vector<Case> cases;
  for (const Depth& d : kDepths) {
    for (const Lie& l : kLies) cases.push_back({d, l});
  }
  return cases;
}

void saveForMeasuring(const std::string& name, const Bytes& file) {
  const char* folder = std::getenv("PIXELVANE_MALFORMED_DIR");
  if (folder == nullptr || *folder == '\0') return;
  testbmp::writeFile(std::filesystem::path(folder) / (name + ".bmp"), file);
}

class MalformedHeader : public ::testing::TestWithParam<Case> {};

TEST_P(MalformedHeader, FailsCleanlyOrLoadsTheAnnouncedSize) {
  const Case& c = GetParam();
  const Sample s = sample(c.depth);
  Bytes file = s.file;
  c.lie.apply(file);
  saveForMeasuring(c.depth.name + "-" + c.lie.name, file);

  const LoadResult result = loadBytes(file);
  switch (c.lie.outcome) {
    case Outcome::Whole:
      EXPECT_TRUE(result.loaded());
      EXPECT_EQ(result.reason, "");
      EXPECT_EQ(pictureOf(result.picture), s.picture);
      break;
    case Outcome::Flipped:
      EXPECT_TRUE(result.loaded());
      EXPECT_EQ(result.reason, "");
      EXPECT_EQ(pictureOf(result.picture), Rows(s.picture.rbegin(), s.picture.rend()));
      break;
    case Outcome::White:
      EXPECT_TRUE(result.loaded());
      EXPECT_TRUE(isOneLine(result.reason));
      EXPECT_EQ(pictureOf(result.picture), blankPicture(kWidth, kHeight));
      break;
    case Outcome::Fails:
      EXPECT_FALSE(result.loaded());
      EXPECT_TRUE(isOneLine(result.reason));
      EXPECT_EQ(pictureOf(result.picture), blankPicture(1, 1));
      break;
  }
  EXPECT_NE(result.reason.find(c.lie.diagnostic), std::string::npos) << result.reason;
}

INSTANTIATE_TEST_SUITE_P(Depths, MalformedHeader, ::testing::ValuesIn(allCases()),
                         [](const auto& tp) {
                           return tp.param.depth.name + "_" + tp.param.lie.name;
                         });

// Every cut of every depth's sample, with the header lies above applied
// first: a cut must fail or load, never crash, and a load always has the
// announced size.
TEST(MalformedCuts, EveryLengthOfEveryLyingFile) {
  for (const Case& c : allCases()) {
    Bytes whole = sample(c.depth).file;
    c.lie.apply(whole);
    for (std::size_t length = 0; length <= whole.size(); ++length) {
      SCOPED_TRACE(c.depth.name + " " + c.lie.name + ", first " + std::to_string(length) +
                   " bytes");
      const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
      saveForMeasuring(c.depth.name + "-" + c.lie.name + "-cut" + std::to_string(length), cut);
      const LoadResult result = loadBytes(cut);
      const bool refused = length < 54 || c.lie.outcome == Outcome::Fails;
      EXPECT_EQ(result.loaded(), !refused);
      if (refused) {
        EXPECT_TRUE(isOneLine(result.reason));
        EXPECT_EQ(result.picture.width(), 1);
        EXPECT_EQ(result.picture.height(), 1);
        continue;
      }
      EXPECT_EQ(result.picture.width(), kWidth);
      EXPECT_EQ(result.picture.height(), kHeight);
      if (length < whole.size() || c.lie.outcome == Outcome::White) {
        EXPECT_TRUE(isOneLine(result.reason));
      } else {
        EXPECT_EQ(result.reason, "");
      }
    }
  }
}

// Row sizes whose arithmetic overflows 32 bits (width times bit count reaches
// 2^32 or more) within the pixel limit: a file with less than one row of
// data loads at its size, white, as any file whose rows are missing.
struct Wide {
  std::string name;
  std::int32_t width, height;
  std::uint16_t bits;
};

void PrintTo(const Wide& w, std::ostream* os) { *os << w.name; }

class RowArithmetic : public ::testing::TestWithParam<Wide> {};

TEST_P(RowArithmetic, LoadsWhiteAtTheAnnouncedSize) {
  const Wide& w = GetParam();
  testbmp::BmpLayout layout;
  layout.width = w.width;
  layout.height = w.height;
  layout.bitCount = w.bits;
  layout.pixelData = {0, 0, 0};
  if (w.bits <= 8) layout.palette = {{0, 0, 0, 0}};
  const Bytes file = testbmp::build(layout);
  saveForMeasuring("rows-" + w.name, file);
  const LoadResult result = loadBytes(file);
  ASSERT_TRUE(result.loaded()) << result.reason;
  EXPECT_TRUE(isOneLine(result.reason));
  EXPECT_EQ(result.picture.width(), w.width);
  EXPECT_EQ(result.picture.height(), w.height);
  for (const auto& [i, j] : {std::pair{0, 0}, std::pair{w.width - 1, w.height - 1},
                             std::pair{w.width / 2, w.height / 2}}) {
    EXPECT_EQ(pixelOf(result.picture, i, j), kWhite) << i << ", " << j;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, RowArithmetic,
                         ::testing::Values(Wide{"RowBitsExactly2To32", 1 << 27, 1, 32},
                                           Wide{"RowBitsOver2To32", (1 << 27) - 1 + (1 << 26), 1,
                                                24},
                                           Wide{"TallOneBit", 1, 1 << 27, 1}),
                         [](const auto& tp) { return tp.param.name; });

}  // namespace

}  // namespace pixelvane
