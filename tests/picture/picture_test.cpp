// The picture: its start-up state, pixels outside it, and copies and moves
// that each hold their own memory.
#include "picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <utility>

#include "load_inspection.h"

namespace pixelvane {

namespace {

// Whatever a Pixel initialised with no values holds; the tests below compare against that instead
// of spelling out channel values.
constexpr Pixel kWhite{};

// Puts the coordinates into the first two channels, so a shifted or transposed pixel can't pass
// for the right one: at(2, 1) is {2, 1, 3, 200} and at(1, 2) is {1, 2, 3, 200}.
Pixel at(int i, int j) {
  return Pixel{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(j),
               static_cast<std::uint8_t>(i + j), static_cast<std::uint8_t>(200)};
}

// A 3 x 2 picture whose pixel (i, j) is at(i, j).
Picture numbered() {
  std::optional<Picture> made = Picture::unfilled(3, 2);
  EXPECT_TRUE(made.has_value());
  // EXPECT_TRUE records the failure but carries on, and ASSERT can't be used in a function that
  // returns a value. This return keeps the empty optional from being dereferenced below.
  if (!made) return {};
  // Rows lie one after the other, three pixels each: (2, 1) goes to index 1 * 3 + 2 = 5, the last
  // of the six.
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 3; ++i)
      made->pixels()[static_cast<std::size_t>(j) * 3 + static_cast<std::size_t>(i)] = at(i, j);
  }
  // The optional's content is not a local variable by itself, so without std::move it would be
  // copied out.
  return std::move(*made);
}

TEST(Picture, StartsAsOneWhitePixelWithAlphaZero) {
  const Picture picture;
  EXPECT_EQ(picture.width(), 1);
  EXPECT_EQ(picture.height(), 1);
  EXPECT_EQ(pixelOf(picture, 0, 0), kWhite);
  // ASSERT, as indexing an empty row on the next line would be undefined.
  ASSERT_EQ(picture.row(0).size(), 1u);
  EXPECT_EQ(picture.row(0)[0], kWhite);
}

TEST(Picture, PixelsAreInRedGreenBlueAlphaOrder) {
  const Pixel pixel{1, 2, 3, 4};
  unsigned char bytes[sizeof(Pixel)];
  // Copying the raw bytes checks the order in memory, which comparing members by name would not
  // show.
  std::memcpy(bytes, &pixel, sizeof pixel);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[1], 2);
  EXPECT_EQ(bytes[2], 3);
  EXPECT_EQ(bytes[3], 4);
}

TEST(Picture, RowsRunTopFirstAndOutsideIsWhite) {
  const Picture picture = numbered();
  ASSERT_EQ(picture.width(), 3);
  ASSERT_EQ(picture.height(), 2);
  for (int j = 0; j < 2; ++j) {
    ASSERT_EQ(picture.row(j).size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(pixelOf(picture, i, j), at(i, j));
      EXPECT_EQ(picture.row(j)[static_cast<std::size_t>(i)], at(i, j));
    }
  }
  // One step past the left, right, top and bottom edges of the 3 x 2 picture. The first element
  // names its type and the others take it from there.
  for (const auto& [i, j] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}}) {
    EXPECT_EQ(pixelOf(picture, i, j), kWhite) << i << ", " << j;
  }
  EXPECT_TRUE(picture.row(-1).empty());
  EXPECT_TRUE(picture.row(2).empty());
}

TEST(Picture, CopiesHoldMemoryOfTheirOwn) {
  Picture original = numbered();
  const Picture copy = original;
  Picture assigned;
  assigned = original;
  // Changed only after both copies exist: memory shared with either one would show white at (0, 0)
  // there.
  original.pixels()[0] = kWhite;
  EXPECT_EQ(pixelOf(copy, 0, 0), at(0, 0));
  EXPECT_EQ(pixelOf(assigned, 0, 0), at(0, 0));
  // The one pixel of a picture without memory is copied too.
  Picture single;
  single.pixels()[0] = at(5, 6);
  const Picture singleCopy = single;
  EXPECT_EQ(pixelOf(singleCopy, 0, 0), at(5, 6));
}

TEST(Picture, AMovedFromPictureIsTheStartUpPictureAgain) {
  Picture original = numbered();
  const Picture moved = std::move(original);
  EXPECT_EQ(moved.width(), 3);
  EXPECT_EQ(pixelOf(moved, 2, 1), at(2, 1));
  // NOLINTBEGIN(bugprone-use-after-move): the state after a move is the point.
  EXPECT_EQ(original.width(), 1);
  EXPECT_EQ(original.height(), 1);
  EXPECT_EQ(pixelOf(original, 0, 0), kWhite);
  Picture target = numbered();
  // A moved-from picture must still work as the source of a move, and the target must give up its
  // 3 x 2 size for 1 x 1.
  target = std::move(original);
  EXPECT_EQ(target.width(), 1);
  EXPECT_EQ(pixelOf(target, 0, 0), kWhite);
  // NOLINTEND(bugprone-use-after-move)
}

// The alpha switch's rule: any Alpha other than 0, wherever the pixel
// stands; full colour with Alpha 0 does not count.
TEST(Picture, AnyAlphaIsAnyPixelWithAlphaOtherThanZero) {
  EXPECT_FALSE(Picture().anyAlpha());
  std::optional<Picture> picture = Picture::unfilled(5, 3);
  ASSERT_TRUE(picture.has_value());
  for (Pixel& pixel : picture->pixels()) pixel = Pixel{255, 255, 255, 0};
  EXPECT_FALSE(picture->anyAlpha());
  for (const std::size_t where : {std::size_t{0}, std::size_t{7}, std::size_t{14}}) {
    SCOPED_TRACE(where);
    picture->pixels()[where].alpha = 1;
    EXPECT_TRUE(picture->anyAlpha());
    EXPECT_TRUE(anyAlpha(picture->row(static_cast<int>(where / 5))));
    EXPECT_FALSE(anyAlpha(picture->row(static_cast<int>((where / 5 + 1) % 3))));
    picture->pixels()[where].alpha = 0;
  }
}

}  // namespace

}  // namespace pixelvane
