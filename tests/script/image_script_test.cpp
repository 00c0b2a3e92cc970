#include "image_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "credit_line.h"
#include "script_writer.h"

namespace pixelvane {

namespace {

const std::string& credit = creditLine;

// Everything before the first group: the credit line, the width, the alpha
// line when it is set, and the data line's opening in its form, each line
// ended with the line break given.
struct OpeningCase {
  const char* name;
  int width;
  bool drawAlpha;
  std::string_view lineBreak;
  DataLineForm form;
  std::string expected;  // after the credit line and its line break
  friend void PrintTo(const OpeningCase& c, std::ostream* os) { *os << c.name; }
};

class ScriptOpening : public testing::TestWithParam<OpeningCase> {};

TEST_P(ScriptOpening, IsTheCreditWidthAlphaAndDataLineOpening) {
  const OpeningCase& c = GetParam();
  EXPECT_EQ(scriptOpening(c.width, c.drawAlpha, c.lineBreak, c.form),
            credit + std::string(c.lineBreak) + c.expected);
}

std::vector<OpeningCase> openingCases() {
  const DataLineForm one = DataLineForm::oneBlock();
  return {
      {"WidthOne", 1, false, "\n", one, "imgwidth = 1\nimgdata = [ "},
      {"WidthOf4096", 4096, false, "\n", one, "imgwidth = 4096\nimgdata = [ "},
      {"AlphaLineBetweenWidthAndData", 2, true, "\n", one,
       "imgwidth = 2\ndrawalpha = 1\nimgdata = [ "},
      {"ConcatFormOpensItsFirstBlock", 2, true, "\n", DataLineForm::concat(0, kConcatBlockLimit),
       "imgwidth = 2\ndrawalpha = 1\nimgdata = (concat [ "},
      {"NestedConcatsOpenTogetherBeforeTheFirstBlock", 2, false, "\n",
       DataLineForm::concat(2, kConcatBlockLimit),
       "imgwidth = 2\nimgdata = (concat (concat (concat [ "},
      {"TheGivenLineBreak", 7, true, "\r\n", one, "imgwidth = 7\r\ndrawalpha = 1\r\nimgdata = [ "},
  };
}

INSTANTIATE_TEST_SUITE_P(Forms, ScriptOpening, testing::ValuesIn(openingCases()),
                         [](const testing::TestParamInfo<OpeningCase>& param) {
                           return std::string(param.param.name);
                         });

TEST(ConcatNesting, TwentyFiveItemsToAConcatAtEveryLevel) {
  struct Case {
    std::uint64_t blocks;
    std::size_t nesting;
  };
  for (const Case c : {Case{2, 0}, Case{25, 0}, Case{26, 1}, Case{625, 1}, Case{626, 2},
                       Case{15625, 2}, Case{15626, 3}}) {
    EXPECT_EQ(concatNesting(c.blocks), c.nesting) << c.blocks << " blocks";
  }
}

// The text around and between blocks: every concat that ends at a boundary
// closes there, and as many open again for the blocks that follow.
TEST(DataLineForm, ConcatsEndAndStartAtEveryTwentyFifthBoundaryOfTheirLevel) {
  const DataLineForm flat = DataLineForm::concat(0, kConcatBlockLimit);
  EXPECT_EQ(flat.opening(), "imgdata = (concat [ ");
  EXPECT_EQ(flat.closing(), " ])");
  for (const std::uint64_t block : {0u, 23u, 24u, 624u}) {
    EXPECT_EQ(flat.blockBreak(block), " ] [ ") << block;
  }

  const DataLineForm nested = DataLineForm::concat(2, kConcatBlockLimit);
  EXPECT_EQ(nested.opening(), "imgdata = (concat (concat (concat [ ");
  EXPECT_EQ(nested.closing(), " ])))");
  struct Case {
    std::uint64_t block;
    std::string_view text;
  };
  for (const Case c :
       {Case{0, " ] [ "}, Case{23, " ] [ "}, Case{24, " ]) (concat [ "}, Case{25, " ] [ "},
        Case{49, " ]) (concat [ "}, Case{624, " ])) (concat (concat [ "},
        Case{649, " ]) (concat [ "}, Case{15624, " ])) (concat (concat [ "}}) {
    EXPECT_EQ(nested.blockBreak(c.block), c.text) << "after block " << c.block;
  }
  EXPECT_EQ(nested.blockLimit(), kConcatBlockLimit);
}

TEST(GameCanLoad, ScriptsUpToTheLargestIntOfBytes) {
  EXPECT_TRUE(gameCanLoad(0));
  EXPECT_TRUE(gameCanLoad(2147483647));
  EXPECT_FALSE(gameCanLoad(2147483648));
  EXPECT_FALSE(gameCanLoad(std::uint64_t{1} << 32));
}

// Each channel's text comes from its code; the codes of a group are joined
// in words, which relies on the bytes past each code's text being zero, so
// every value stands next to others of every length.
TEST(ChannelCodes, EveryValueIsASpaceAndPlainDecimalPaddedWithZeros) {
  for (int value = 0; value < 256; ++value) {
    const auto v = static_cast<std::uint8_t>(value);
    const std::string digits = std::to_string(value);
    EXPECT_EQ(channelLength(kChannelCodes[v]), 1 + digits.size()) << value;
    for (const int otherValue : {0, 42, 255}) {
      const auto other = static_cast<std::uint8_t>(otherValue);
      const std::string otherText = " " + std::to_string(otherValue);
      for (const Pixel& pixel : {Pixel{v, other, other, other}, Pixel{other, v, other, other},
                                 Pixel{other, other, v, other}, Pixel{other, other, other, v}}) {
        char buffer[kMaxGroupSize];
        std::fill(std::begin(buffer), std::end(buffer), 'x');
        const std::string group(buffer, appendPixelGroup(buffer, pixel));
        std::string expected;
        for (const std::uint8_t channel : {pixel.red, pixel.green, pixel.blue, pixel.alpha}) {
          expected += channel == v ? " " + digits : otherText;
        }
        EXPECT_EQ(group, expected) << "value " << value << " beside " << otherValue;
      }
    }
  }
}

TEST(PixelGroup, IsRedGreenBlueAlphaEachAfterASpace) {
  char buffer[kMaxGroupSize];
  const auto group = [&](Pixel p) {
    std::string text(buffer, appendPixelGroup(buffer, p));
    EXPECT_EQ(groupLength(p), text.size()) << text;
    return text;
  };
  EXPECT_EQ(group(Pixel{.red = 255, .green = 0, .blue = 0, .alpha = 0}), " 255 0 0 0");
  EXPECT_EQ(group(Pixel{.red = 7, .green = 70, .blue = 3, .alpha = 128}), " 7 70 3 128");
  EXPECT_EQ(group(Pixel{.red = 255, .green = 255, .blue = 255, .alpha = 255}), " 255 255 255 255");
  EXPECT_EQ(group(Pixel{.red = 0, .green = 0, .blue = 0, .alpha = 0}), " 0 0 0 0");
}

}  // namespace

}  // namespace pixelvane
