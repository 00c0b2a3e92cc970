/*
 * Checks the text pieces an image script is made of: the opening up to the first data block, the
 * decimal text of one channel value, and the four-value group of one pixel. Expected strings are
 * written out in full, so a changed space or line break fails. The length functions are held
 * against the text really produced, because a length that disagrees with its text would make sizes
 * computed ahead wrong.
 */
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

// The fourth argument picks the form; the other tests omit it and get the single block without
// "(concat".
TEST(ScriptOpening, ConcatFormOpensItsFirstBlock) {
  EXPECT_EQ(scriptOpening(2, true, "\n", kConcatLine),
            credit + "\nimgwidth = 2\ndrawalpha = 1\nimgdata = (concat [ ");
}

TEST(ScriptOpening, UsesTheGivenLineBreak) {
  EXPECT_EQ(scriptOpening(7, true, "\r\n"),
            credit + "\r\nimgwidth = 7\r\ndrawalpha = 1\r\nimgdata = [ ");
}

// Goes through all 256 values, so one, two and three digits are covered; 7 gives " 7", two bytes,
// and the text bits from bit 16 up must be zero.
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
  // The returned pointer marks the end of the text, as the buffer holds no terminator and keeps
  // bytes of earlier groups.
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
