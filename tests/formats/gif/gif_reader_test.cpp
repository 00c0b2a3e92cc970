// The GIF reader through the front door: the first image on its canvas,
// the alpha rules, interlacing, frame counts and the refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "address_sanitizer.h"
#ifndef _WIN32
#include "child_load.h"  // a load in a forked child: POSIX only
#endif
#include "gif_detail.h"
#include "load_picture.h"
#include "picture_encoders.h"
#include "picture_loading.h"

namespace pixelvane {
namespace {

using gif_detail::GifCause;
using gif_detail::GifCode;
using load_test::loadBytes;
using load_test::pictureOf;
using load_test::rgba;
using testenc::Bytes;

// A refusal told as the GIF reader's, down to the reader's own cause.
void expectGifRefusal(const LoadResult& loaded, GifCode code, const std::string& reason,
                      const std::string& name) {
  EXPECT_EQ(gif_detail::gifCodeOf(loaded), code) << name;
  load_test::expectRefusal(loaded, code.code, PictureFormat::Gif, reason, name);
}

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
      EXPECT_EQ(pixelOf(loaded.picture, x, y),
                entry(index[static_cast<std::size_t>(y) * 7 + static_cast<std::size_t>(x)], 0));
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
      const bool inside = x >= 2 && x < 6 && y >= 1 && y < 4;
      const Pixel expected = inside
                                 ? entry(index[static_cast<std::size_t>((y - 1) * 4 + x - 2)], 255)
                                 : rgba(0, 0, 0, 0);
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
  GifCode code;
  std::string reason;
};

std::vector<Refusal> refusals() {
  const Bytes whole = gif(plan(20, 10));
  const auto cut = [&whole](std::size_t length) {
    return Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
  };
  // The global palette's flag cleared and its 16 entries left out.
  Bytes bare(whole.begin(), whole.begin() + 13);
  bare[10] &= 0x7F;
  bare.insert(bare.end(), whole.begin() + 13 + 48, whole.end());
  Bytes huge = whole;
  huge[6] = huge[7] = huge[8] = huge[9] = 0xFF;
  Bytes empty = whole;
  empty[6] = empty[7] = 0;
  Bytes noImage = cut(13 + 48);
  noImage.push_back(0x3B);
  const std::string ends = "file ends before the end of the first GIF image";
  return {
      {"CutInTheScreen", cut(9), GifCause::Truncated, ends},
      {"CutInThePalette", cut(30), GifCause::Truncated, ends},
      {"CutInTheImageHeader", cut(13 + 48 + 5), GifCause::Truncated, ends},
      {"CutInTheData", cut(whole.size() / 2 + 20), GifCause::Truncated, ends},
      {"CutBeforeTheDataEnds", cut(whole.size() - 2), GifCause::Truncated, ends},
      {"NoPalette", bare, GifCause::NoPalette,
       "the first GIF image has neither a local nor a global palette"},
      {"NoImage", noImage, GifCause::NoImage, "the GIF file holds no image"},
      {"ZeroWidth", empty, LoadCode::BadSize,
       "unsupported picture size 0 x 10 (width and height must be at least 1)"},
      {"PastThePixelLimit", huge, LoadCode::TooLarge,
       "picture of 65535 x 65535 pixels is larger than the limit of 268435456 pixels"},
  };
}

TEST(GifReader, RefusesWhatDoesNotDecodeWhole) {
  for (const Refusal& r : refusals()) {
    expectGifRefusal(loadBytes(r.file), r.code, r.reason, r.name);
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

// A GIF written byte by byte: the screen, a global palette of two entries
// or none, one image descriptor with a local palette of two or none, its LZW
// minimum code size and its data (by default a 1 x 1 image of index 0 at
// code size 2), and the trailer.
struct RawGif {
  std::uint16_t screenWidth = 4;
  std::uint16_t screenHeight = 4;
  bool globalPalette = true;
  std::uint16_t left = 0;
  std::uint16_t top = 0;
  std::uint16_t width = 1;
  std::uint16_t height = 1;
  bool localPalette = false;
  std::uint8_t codeSize = 2;
  Bytes data = {2, 0x44, 0x01, 0};
};

Bytes rawGif(const RawGif& g) {
  const auto u16 = [](Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
  u16(b, g.screenWidth);
  u16(b, g.screenHeight);
  b.insert(b.end(), {static_cast<std::uint8_t>(g.globalPalette ? 0x80 : 0), 0, 0});
  if (g.globalPalette) b.insert(b.end(), {10, 20, 30, 40, 50, 60});
  b.push_back(0x2C);
  u16(b, g.left);
  u16(b, g.top);
  u16(b, g.width);
  u16(b, g.height);
  b.push_back(g.localPalette ? 0x80 : 0);
  if (g.localPalette) b.insert(b.end(), {70, 80, 90, 100, 110, 120});
  b.push_back(g.codeSize);
  b.insert(b.end(), g.data.begin(), g.data.end());
  b.push_back(0x3B);
  return b;
}

// A code size above 8 breaks the format, which gives at most 8 bits a pixel;
// the file is whole, and the reason says what is wrong with it.
TEST(GifReader, RefusesAnLzwCodeSizeAboveEight) {
  for (const int size : {9, 11, 12, 255}) {
    RawGif g;
    g.codeSize = static_cast<std::uint8_t>(size);
    expectGifRefusal(loadBytes(rawGif(g)), GifCause::Broken,
                     "the GIF data is damaged (an LZW minimum code size of " +
                         std::to_string(size) + ", more than 8)",
                     "CodeSize" + std::to_string(size));
  }
  RawGif whole;
  const LoadResult loaded = loadBytes(rawGif(whole));
  ASSERT_EQ(loaded.code, LoadCode::Complete) << loaded.reason;
  EXPECT_EQ(pixelOf(loaded.picture, 0, 0), rgba(10, 20, 30, 255));
  EXPECT_EQ(pixelOf(loaded.picture, 1, 0), rgba(0, 0, 0, 0));
}

#ifndef _WIN32
// What the header and the first image descriptor tell is checked before the
// canvas is allocated: under an address space far smaller than the canvas
// of 11390 x 12595 pixels its header claims, each file gets its own reason,
// not the want of memory.
TEST(GifReader, RefusesFromTheDescriptorBeforeTheCanvasIsAllocated) {
  if (kUnderAddressSanitizer) {
    GTEST_SKIP() << "AddressSanitizer's shadow memory takes more address space than any limit";
  }
  RawGif noPalette;
  noPalette.screenWidth = 11390;
  noPalette.screenHeight = 12595;
  noPalette.globalPalette = false;
  RawGif codeSize = noPalette;
  codeSize.globalPalette = true;
  codeSize.codeSize = 9;
  struct Case {
    const char* name;
    Bytes file;
    GifCode code;
    std::string reason;
  };
  const Case cases[] = {
      {"NoPalette", rawGif(noPalette), GifCause::NoPalette,
       "the first GIF image has neither a local nor a global palette"},
      {"CodeSizeOf9", rawGif(codeSize), GifCause::Broken,
       "the GIF data is damaged (an LZW minimum code size of 9, more than 8)"},
  };
  for (const Case& c : cases) {
    const ChildLoad loaded = loadInChild(c.file, rlim_t{256} << 20);
    ASSERT_TRUE(loaded.ran) << c.name << ": " << loaded.ending;
    EXPECT_EQ(loaded.code, c.code.code) << c.name << ": " << loaded.reason;
    EXPECT_EQ(int{loaded.detail}, int{static_cast<std::uint8_t>(c.code.cause)}) << c.name;
    EXPECT_EQ(loaded.reason, c.reason) << c.name;
  }
}

#endif  // _WIN32

}  // namespace
}  // namespace pixelvane
