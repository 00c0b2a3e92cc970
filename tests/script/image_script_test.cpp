#include "image_script.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "credit_line.h"

namespace pixelvane {

namespace {

const std::string& credit = creditLine;

TEST(ScriptOpening, CreditWidthAndDataOpening) {
  EXPECT_EQ(scriptOpening(1, false, "\n"), credit + "\nimgwidth = 1\nimgdata = [ ");
  EXPECT_EQ(scriptOpening(4096, false, "\n"), credit + "\nimgwidth = 4096\nimgdata = [ ");
}

TEST(ScriptOpening, AlphaLineComesBetweenWidthAndData) {
  EXPECT_EQ(scriptOpening(2, true, "\n"), credit + "\nimgwidth = 2\ndrawalpha = 1\nimgdata = [ ");
}

TEST(ScriptOpening, ConcatFormOpensItsFirstBlock) {
  EXPECT_EQ(scriptOpening(2, true, "\n", DataLineForm::concat(0, kConcatBlockLimit)),
            credit + "\nimgwidth = 2\ndrawalpha = 1\nimgdata = (concat [ ");
}

TEST(ScriptOpening, NestedConcatsOpenTogetherBeforeTheFirstBlock) {
  EXPECT_EQ(scriptOpening(2, false, "\n", DataLineForm::concat(2, kConcatBlockLimit)),
            credit + "\nimgwidth = 2\nimgdata = (concat (concat (concat [ ");
}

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

TEST(ScriptOpening, UsesTheGivenLineBreak) {
  EXPECT_EQ(scriptOpening(7, true, "\r\n"),
            credit + "\r\nimgwidth = 7\r\ndrawalpha = 1\r\nimgdata = [ ");
}

TEST(ChannelCodes, EveryValueIsASpaceAndPlainDecimalPaddedWithZeros) {
  for (int value = 0; value < 256; ++value) {
    const ChannelCode code = kChannelCodes[static_cast<std::size_t>(value)];
    std::array<char, 4> room{};
    const std::string_view text = channelText(code, room);
    EXPECT_EQ(text, " " + std::to_string(value));
    EXPECT_EQ(channelLength(code), text.size()) << value;
    // Joining two codes relies on the bytes past the text being zero.
    EXPECT_EQ(code & kChannelTextMask & ~((std::uint64_t{1} << (8 * text.size())) - 1), 0u)
        << value;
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
