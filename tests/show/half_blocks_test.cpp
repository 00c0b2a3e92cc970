// The text that draws a picture on the terminal: one cell for two pixels,
// the upper as the foreground and the lower as the background, a reset at
// the end of every line, a checkerboard under transparent pixels, and the
// area filter down to the width.
#include <gtest/gtest.h>

#include <string>

#include "half_blocks.h"

namespace pixelvane {

namespace {

Picture pictureOf(int width, int height, std::initializer_list<Pixel> pixels) {
  Picture picture = *Picture::unfilled(width, height);
  std::copy(pixels.begin(), pixels.end(), picture.pixels().begin());
  return picture;
}

const std::string kBlock = "\xE2\x96\x80";

TEST(HalfBlocks, TwoByTwoGivesOneCellPerColumn) {
  const Picture picture = pictureOf(2, 2, {{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}, {1, 2, 3, 0}});
  EXPECT_EQ(halfBlockPicture(picture, false, 80),
            "\x1b[38;2;255;0;0;48;2;0;0;255m" + kBlock + "\x1b[38;2;0;255;0;48;2;1;2;3m" + kBlock +
                "\x1b[0m\n");
}

TEST(HalfBlocks, AnOddLastRowKeepsTheTerminalsBackground) {
  const Picture picture = pictureOf(1, 3, {{10, 20, 30, 0}, {40, 50, 60, 0}, {70, 80, 90, 0}});
  EXPECT_EQ(halfBlockPicture(picture, false, 80),
            "\x1b[38;2;10;20;30;48;2;40;50;60m" + kBlock + "\x1b[0m\n" + "\x1b[38;2;70;80;90;49m" +
                kBlock + "\x1b[0m\n");
}

// With the alpha line, Alpha 0 shows the checkerboard, 255 the colour, and
// between them a blend; without it, the colour whatever the Alpha.
TEST(HalfBlocks, AlphaBlendsOverTheCheckerboard) {
  const Picture picture = pictureOf(1, 2, {{200, 100, 0, 0}, {200, 100, 0, 128}});
  EXPECT_EQ(halfBlockPicture(picture, true, 80),
            "\x1b[38;2;153;153;153;48;2;177;126;76m" + kBlock + "\x1b[0m\n");
  EXPECT_EQ(halfBlockPicture(picture, false, 80),
            "\x1b[38;2;200;100;0;48;2;200;100;0m" + kBlock + "\x1b[0m\n");
  // Four pixels on, the squares change grey.
  Picture row = *Picture::unfilled(8, 1);
  for (Pixel& p : row.pixels()) p = Pixel{0, 0, 0, 0};
  const std::string text = halfBlockPicture(row, true, 80);
  EXPECT_EQ(text.find("38;2;102;102;102;49m"), text.find("38;2;153;153;153;49m") + std::size_t{100});  // four cells of 25 bytes
}

TEST(HalfBlocks, AWiderPictureIsScaledDownToTheColumns) {
  Picture picture = *Picture::unfilled(8, 4);
  for (std::size_t y = 0; y < 4; ++y) {
    for (std::size_t x = 0; x < 8; ++x) {
      picture.pixels()[y * 8 + x] = x < 4 ? Pixel{255, 255, 255, 0} : Pixel{0, 0, 0, 0};
    }
  }
  // 8 x 4 into 2 columns: 2 x 1 pixels, one cell row of two cells.
  EXPECT_EQ(halfBlockPicture(picture, false, 2),
            "\x1b[38;2;255;255;255;49m" + kBlock + "\x1b[38;2;0;0;0;49m" + kBlock + "\x1b[0m\n");
}

}  // namespace

}  // namespace pixelvane
