// The GIF reader through the front door: the first image on its canvas,
// the alpha rules, interlacing, frame counts and the refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "load_picture.h"
#include "picture_encoders.h"
#include "picture_loading.h"

namespace pixelvane {
namespace {

using load_test::expectRefusal;
using load_test::loadBytes;
using load_test::pictureOf;
using load_test::rgba;
using testenc::Bytes;

// A palette of 16 entries, entry n = (16n, 255 - 16n, 7n).
Bytes palette() {
  Bytes p;
  // The last entry, n = 15, is (240, 15, 105), so every channel fits a byte and the casts lose
  // nothing.
  for (int n = 0; n < 16; ++n) {
    p.insert(p.end(), {static_cast<std::uint8_t>(16 * n), static_cast<std::uint8_t>(255 - 16 * n),
                       static_cast<std::uint8_t>(7 * n)});
  }
  return p;
}

// The expected pixel for index n. It repeats the formula of palette(), so the two must change
// together; entry(3, 0) is (48, 207, 21, 0).
Pixel entry(int n, int alpha) { return rgba(16 * n, 255 - 16 * n, 7 * n, alpha); }

// One index a byte, row by row, so pixel (x, y) is at y * width + x. The remainder keeps each
// index within the 16 palette entries, and the steps of 3 and 5 make neighbours differ both along
// a row and down a column, so a shifted pixel shows.
Bytes indices(int width, int height) {
  Bytes out;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) out.push_back(static_cast<std::uint8_t>((x * 3 + y * 5) % 16));
  }
  return out;
}

// The frame starts out as large as the screen. Tests that need a smaller frame, transparency or
// more frames change the plan afterwards, before gif() encodes it.
testenc::GifPlan plan(int width, int height) {
  testenc::GifPlan p;
  p.screenWidth = p.width = width;
  p.screenHeight = p.height = height;
  return p;
}

// The indices follow the frame's size, not the screen's, so a plan whose screen was enlarged still
// gets exactly one index for each pixel of its frame.
Bytes gif(const testenc::GifPlan& p) {
  return testenc::encodeGif(p, indices(p.width, p.height), palette());
}

TEST(GifReader, APictureWithoutTransparencyThatCoversItsScreenHasAlphaZero) {
  const LoadResult loaded = loadBytes(gif(plan(7, 5)));
  ASSERT_EQ(loaded.code, LoadCode::Complete) << loaded.reason;
  EXPECT_EQ(loaded.format, PictureFormat::Gif);
  EXPECT_EQ(loaded.frames, 1U);
  const Bytes index = indices(7, 5);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) {
      EXPECT_EQ(pixelOf(loaded.picture, x, y), entry(index[static_cast<std::size_t>(y) * 7 + static_cast<std::size_t>(x)], 0));
    }
  }
}

TEST(GifReader, TheTransparentIndexKeepsItsColourWithAlphaZero) {
  for (const bool local : {false, true}) {
    testenc::GifPlan p = plan(7, 5);
    p.transparent = 3;
    // Each round has exactly one palette, first the global and then the local one, so the colours
    // cannot come from the other.
    p.localPalette = local;
    p.globalPalette = !local;
    const LoadResult loaded = loadBytes(gif(p));
    ASSERT_EQ(loaded.code, LoadCode::Complete) << loaded.reason;
    const Bytes index = indices(7, 5);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 7; ++x) {
        const int n = index[static_cast<std::size_t>(y) * 7 + static_cast<std::size_t>(x)];
        // Index 3 does occur, first at (1, 0), so both alphas are tested. Once a transparent index
        // is set, the remaining pixels are 255 rather than the 0 of a picture without
        // transparency.
        EXPECT_EQ(pixelOf(loaded.picture, x, y), entry(n, n == 3 ? 0 : 255)) << x << "," << y;
      }
    }
  }
}

TEST(GifReader, AFrameSmallerThanItsScreenLeavesTheRestClear) {
  testenc::GifPlan p = plan(4, 3);
  p.screenWidth = 9;
  p.screenHeight = 6;
  p.left = 2;
  p.top = 1;
  const LoadResult loaded = loadBytes(gif(p));
  ASSERT_EQ(loaded.code, LoadCode::Complete) << loaded.reason;
  ASSERT_EQ(loaded.picture.width(), 9);
  ASSERT_EQ(loaded.picture.height(), 6);
  const Bytes index = indices(4, 3);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 9; ++x) {
      // The 4 x 3 frame at (2, 1) covers columns 2 to 5 and rows 1 to 3. Screen pixel (3, 2) is
      // the frame's (1, 1), at position (2 - 1) * 4 + 3 - 2 = 5, which holds index 8. The plan has
      // no transparent index, yet the frame's pixels must be opaque, because the uncovered border
      // is clear.
      const bool inside = x >= 2 && x < 6 && y >= 1 && y < 4;
      const Pixel expected =
          inside ? entry(index[static_cast<std::size_t>((y - 1) * 4 + x - 2)], 255) : rgba(0, 0, 0, 0);
      EXPECT_EQ(pixelOf(loaded.picture, x, y), expected) << x << "," << y;
    }
  }
}

TEST(GifReader, PutsInterlacedRowsInTheirPlaces) {
  // Interlaced rows come in four passes: every 8th from row 0, every 8th from 4, every 4th from 2,
  // then every 2nd from 1. Height 1 has only the first pass, 2 and 3 leave some passes empty, 5 is
  // the least that uses all four, and 9 and 17 each add one more row to the first.
  for (const int height : {1, 2, 3, 5, 8, 9, 13, 17}) {
    testenc::GifPlan p = plan(3, height);
    const LoadResult straight = loadBytes(gif(p));
    p.interlaced = true;
    const LoadResult interlaced = loadBytes(gif(p));
    ASSERT_EQ(interlaced.code, LoadCode::Complete) << height << ": " << interlaced.reason;
    EXPECT_EQ(pictureOf(interlaced.picture), pictureOf(straight.picture)) << height;
  }
}

TEST(GifReader, AnAnimationGivesItsFirstFrameAndItsFrameCount) {
  testenc::GifPlan p = plan(6, 4);
  p.frames = 3;
  const LoadResult loaded = loadBytes(gif(p));
  ASSERT_EQ(loaded.code, LoadCode::Complete) << loaded.reason;
  EXPECT_EQ(loaded.frames, 3U);
  EXPECT_EQ(pictureOf(loaded.picture), pictureOf(loadBytes(gif(plan(6, 4))).picture));
}

struct Refusal {
  std::string name;
  Bytes file;
  LoadCode code;
  std::string reason;
};

std::vector<Refusal> refusals() {
  const Bytes whole = gif(plan(20, 10));
  const auto cut = [&whole](std::size_t length) {
    return Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
  };
  // The global palette's flag cleared and its 16 entries left out.
  Bytes bare(whole.begin(), whole.begin() + 13);
  // The top bit of byte 10 announces the global palette. With it cleared, blocks start at byte 13,
  // so the 48 colour bytes have to go as well or they would be read as blocks.
  bare[10] &= 0x7F;
  bare.insert(bare.end(), whole.begin() + 13 + 48, whole.end());
  Bytes huge = whole;
  // Bytes 6 to 9 are the screen's width and height, low byte first, so both become 65535. The
  // frame itself stays 20 x 10.
  huge[6] = huge[7] = huge[8] = huge[9] = 0xFF;
  Bytes empty = whole;
  empty[6] = empty[7] = 0;
  // The 13 bytes of signature and screen header and the 16 * 3 palette bytes, followed at once by
  // the trailer, 0x3B.
  Bytes noImage = cut(13 + 48);
  noImage.push_back(0x3B);
  const std::string ends = "file ends before the end of the first GIF image";
  return {
      {"CutInTheScreen", cut(9), LoadCode::GifTruncated, ends},
      {"CutInThePalette", cut(30), LoadCode::GifTruncated, ends},
      {"CutInTheImageHeader", cut(13 + 48 + 5), LoadCode::GifTruncated, ends},
      {"CutInTheData", cut(whole.size() / 2 + 20), LoadCode::GifTruncated, ends},
      {"CutBeforeTheDataEnds", cut(whole.size() - 2), LoadCode::GifTruncated, ends},
      {"NoPalette", bare, LoadCode::GifNoPalette,
       "the first GIF image has neither a local nor a global palette"},
      {"NoImage", noImage, LoadCode::GifNoImage, "the GIF file holds no image"},
      {"ZeroWidth", empty, LoadCode::BadSize,
       "unsupported picture size 0 x 10 (width and height must be at least 1)"},
      {"PastThePixelLimit", huge, LoadCode::TooLarge,
       "picture of 65535 x 65535 pixels is larger than the limit of 268435456 pixels"},
  };
}

TEST(GifReader, RefusesWhatDoesNotDecodeWhole) {
  for (const Refusal& r : refusals()) {
    expectRefusal(loadBytes(r.file), r.code, PictureFormat::Gif, r.reason, r.name);
  }
}

// The trailer is not needed: the first frame is whole without it, and a
// frame after it that is cut short ends the count.
TEST(GifReader, ConvertsAFirstFrameWholeWhateverFollows) {
  const Bytes one = gif(plan(20, 10));
  // Only the trailer goes here. One byte more, as in CutBeforeTheDataEnds, takes the end of the
  // image data too, and the file is refused.
  const LoadResult noTrailer = loadBytes(Bytes(one.begin(), one.end() - 1));
  EXPECT_EQ(noTrailer.code, LoadCode::Complete) << noTrailer.reason;
  testenc::GifPlan p = plan(20, 10);
  p.frames = 2;
  const Bytes two = gif(p);
  const LoadResult cutSecond = loadBytes(Bytes(two.begin(), two.end() - 20));
  EXPECT_EQ(cutSecond.code, LoadCode::Complete) << cutSecond.reason;
}

}  // namespace
}  // namespace pixelvane
