// The scan of a picture before its script is written: the alpha switch and
// the length of all pixel groups together.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bmp_builder.h"
#include "image_script.h"
#include "noise_picture.h"
#include "reference_script.h"
#include "streamed_script.h"

namespace pixelvane {

namespace {

// Every value in every channel, at the edges of each digit count (9 and 10,
// 99 and 100) included, on rows long enough to be counted in several
// stretches and one that ends part-way into one.
TEST(PictureScan, GroupBytesAreTheLengthOfTheGroupsForEveryValue) {
  for (const int width : {256, 301}) {
    std::vector<std::vector<testbmp::Rgba>> rows(2);
    for (int x = 0; x < width; ++x) {
      const auto v = static_cast<std::uint8_t>(x);
      rows[0].push_back(
          {v, static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(v * 7), v});
      rows[1].push_back(
          {static_cast<std::uint8_t>(v * 3), v, v, static_cast<std::uint8_t>(255 - v)});
    }
    const Picture picture = loadedPicture(testbmp::encode(rows, 32));
    EXPECT_EQ(scanPicture(picture).groupBytes,
              oneBlockGroupBytes(referenceScript(referenceRows(picture))))
        << "width " << width;
  }
}

TEST(PictureScan, AnyNonZeroAlphaSetsTheAlphaSwitch) {
  const auto picture = [](std::uint8_t lastAlpha) {
    return loadedPicture(
        testbmp::encode({{{9, 9, 9, 0}, {9, 9, 9, 0}}, {{9, 9, 9, 0}, {9, 9, 9, lastAlpha}}}, 32));
  };
  EXPECT_FALSE(scanPicture(picture(0)).drawAlpha);
  EXPECT_TRUE(scanPicture(picture(1)).drawAlpha);
  EXPECT_TRUE(scanPicture(picture(255)).drawAlpha);
}

// A picture scanned in parts on threads gives the scan of its rows in order:
// the groups of every part counted once, and an alpha found in any one part
// (the first, one in the middle, the last), or in none, set or not set the
// switch. Parts of 64 pixels make up to eight parts of these pictures, of
// rows that do not divide evenly among them.
TEST(PictureScan, PartsOnThreadsGiveTheScanOfTheRowsInOrder) {
  constexpr std::size_t kPartPixels = 64;
  for (const auto& [width, height] : {std::pair{16, 37}, std::pair{3, 200}, std::pair{77, 9}}) {
    const Picture opaque = noisePicture(width, height, 11, false);
    const std::size_t groups = oneBlockGroupBytes(referenceScript(referenceRows(opaque)));
    for (const int alphaRow : {-1, 0, height / 2, height - 1}) {
      Picture picture = opaque;
      if (alphaRow >= 0) {
        picture.pixels()[static_cast<std::size_t>(alphaRow) * static_cast<std::size_t>(width)]
            .alpha = 1;
      }
      // An Alpha of 1 takes one digit, as 0 does.
      const PictureScan scan = scanPicture(picture, kPartPixels);
      EXPECT_EQ(scan.groupBytes, groups) << width << " x " << height << ", row " << alphaRow;
      EXPECT_EQ(scan.drawAlpha, alphaRow >= 0) << width << " x " << height << ", row " << alphaRow;
    }
  }
}

}  // namespace

}  // namespace pixelvane
