// What the front ends offer for pictures too big for the game: the size
// that makes a script it loads, and the note on pictures it takes hours to
// draw, for one picture and for many.
#include "size_advice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "script_length.h"
#include "script_writer.h"

namespace pixelvane {

namespace {

std::uint64_t pixelsOf(PictureSize size) {
  return static_cast<std::uint64_t>(size.width) * static_cast<std::uint64_t>(size.height);
}

// The size that "--size Nx" or "--size xN" at the end of `text` asks for.
SizeBound offered(const std::string& text) {
  const std::size_t at = text.rfind("--size ");
  EXPECT_NE(at, std::string::npos) << text;
  std::string option = text.substr(at + 7);
  option = option.substr(0, option.find(' '));
  const std::optional<SizeBound> bound = parseSizeBound(option);
  EXPECT_TRUE(bound.has_value()) << text;
  return bound.value_or(SizeBound{1, 1});
}

TEST(SizeAdvice, APictureTheGameCannotLoadIsOfferedASizeItLoads) {
  EXPECT_EQ(pastGameLimitReason({16000, 16000}, 3584002420),
            "its script would be 3,584,002,420 bytes, more than the game loads "
            "(2,147,483,647); try --size 4096x");
  const struct {
    PictureSize size;
    const char* option;
  } cases[] = {
      {{16000, 16000}, "4096x"},     {{12386, 12386}, "4096x"}, {{16384, 16384}, "8192x"},
      {{20000, 9000}, "8192x"},      {{9000, 20000}, "x8192"},  {{268435456, 1}, "67108864x"},
      {{1, 200000000}, "x67108864"},
  };
  for (const auto& c : cases) {
    const std::string reason = pastGameLimitReason(c.size, 3000000000);
    EXPECT_TRUE(reason.ends_with(std::string("; try --size ") + c.option)) << reason;
    // The size offered loads whatever the pixels become: 16 bytes each.
    const SizeBound bound = offered(reason);
    const PictureSize fitted = fittedSize(c.size.width, c.size.height, bound);
    const std::uint64_t pixels = pixelsOf(fitted);
    EXPECT_TRUE(gameCanLoad(pixels * kMostScriptBytesPerPixel + 4096)) << reason;
    EXPECT_LT(fitted.width + fitted.height, c.size.width + c.size.height) << reason;
  }
}

// From 2^28 pixels on no script loads, at 8 bytes a pixel at least; the
// reason says so from the size alone and offers the same size as above.
TEST(SizeAdvice, APictureNoScriptOfWhichLoadsIsToldFromItsSize) {
  EXPECT_FALSE(neverLoads((std::uint64_t{1} << 28) - 1));
  EXPECT_TRUE(neverLoads(std::uint64_t{1} << 28));
  EXPECT_EQ(neverLoadsReason({16384, 16384}),
            "its script would be at least 2,147,483,648 bytes, more than the game loads "
            "(2,147,483,647); try --size 8192x");
  EXPECT_EQ(neverLoadsReason({8192, 32768}),
            "its script would be at least 2,147,483,648 bytes, more than the game loads "
            "(2,147,483,647); try --size x16384");
}

TEST(SizeAdvice, PicturesOfMoreThanAMillionPixelsGetANote) {
  EXPECT_EQ(drawingTimeNote({4000, 3000}),
            "12,000,000 pixels take the game hours to draw; --size 256x gives 256 x 192");
  EXPECT_EQ(drawingTimeNote({3000, 4000}),
            "12,000,000 pixels take the game hours to draw; --size x256 gives 192 x 256");
  EXPECT_EQ(drawingTimeNote({1000, 1000}), "");
  EXPECT_EQ(drawingTimeNote({64, 64}), "");
  EXPECT_EQ(drawingTimeNote({1000, 1001}),
            "1,001,000 pixels take the game minutes to draw; --size x256 gives 256 x 256");
  EXPECT_EQ(drawingTimeNote({1000001, 1}),
            "1,000,001 pixels take the game minutes to draw; --size 65536x gives 65536 x 1");
  // The size offered keeps the picture within 65,536 pixels, and doubled it
  // would not.
  for (const PictureSize size :
       {PictureSize{4000, 3000}, PictureSize{1920, 1080}, PictureSize{1200, 900},
        PictureSize{300, 9000}, PictureSize{16000, 16000}}) {
    const std::string note = drawingTimeNote(size);
    const SizeBound bound = offered(note);
    const PictureSize fitted = fittedSize(size.width, size.height, bound);
    EXPECT_LE(pixelsOf(fitted), 65536U) << note;
    const SizeBound doubled{bound.width * 2, bound.height * 2};
    const PictureSize larger = fittedSize(size.width, size.height, doubled);
    EXPECT_GT(pixelsOf(larger), 65536U) << note;
    EXPECT_NE(
        note.find(" gives " + std::to_string(fitted.width) + " x " + std::to_string(fitted.height)),
        std::string::npos)
        << note;
  }
}

// Hours from 60 minutes on: 1,363,637 pixels are 5,454,548 values, which
// take the game 60 minutes at 11 a million.
TEST(SizeAdvice, TheGameTakesHoursFromAnHourOn) {
  EXPECT_FALSE(drawingTime({1000, 1000}).has_value());
  const std::optional<DrawingTime> under = drawingTime({1363636, 1});
  const std::optional<DrawingTime> over = drawingTime({1363637, 1});
  ASSERT_TRUE(under.has_value());
  ASSERT_TRUE(over.has_value());
  EXPECT_FALSE(under->hours);
  EXPECT_TRUE(over->hours);
  EXPECT_EQ(drawingTimeText(*under), "1,363,636 pixels take the game minutes to draw");
  EXPECT_EQ(drawingTimeText(*over), "1,363,637 pixels take the game hours to draw");
}

// A run of many big pictures gets one note: the count, and the advice for
// the largest, with the figures of the note on that picture alone.
TEST(SizeAdvice, ManyPicturesGetOneNoteOnTheLargest) {
  EXPECT_EQ(manyDrawingTimesNote(20, "IMG_7.jpg", {4000, 3000}),
            "20 pictures have more than 1,000,000 pixels; the largest, IMG_7.jpg, has "
            "12,000,000, which take the game hours to draw; --size 256x gives it 256 x 192");
  EXPECT_EQ(manyDrawingTimesNote(2, "tall.png", {1000, 1001}),
            "2 pictures have more than 1,000,000 pixels; the largest, tall.png, has 1,001,000, "
            "which take the game minutes to draw; --size x256 gives it 256 x 256");
}

}  // namespace

}  // namespace pixelvane
