// The WebP reader through the front door: lossless values exactly, alpha
// kept or cleared, an animation's first frame and count, and the refusals.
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
using testenc::Bytes;

// Encodes generated RGBA samples as WebP in memory, loads the bytes and compares the picture with
// those same samples. Lossless files and the animation's colours must match exactly, while for
// lossy files only the alpha is checked. The last test starts from intact files, cuts or alters
// copies of them and expects a set code and reason for each, then loads the intact ones under a
// limit that is one pixel too small.
Bytes rgbaSamples(int width, int height) { return testenc::samplePixels(width, height, 4); }

// The pixel the reader should give at (x, y), taken from four bytes per pixel in row order: with a
// width of 9, pixel (2, 1) starts at byte (9 + 2) * 4 = 44. Nothing checks the range, so x and y
// must lie inside the picture. Without alpha the expected value is 0, not 255.
Pixel at(const Bytes& rgba, int width, int x, int y, bool alpha) {
  const std::uint8_t* s = rgba.data() + (static_cast<std::size_t>(y * width + x)) * 4;
  // The typed zero keeps both branches a byte; a plain 0 would turn the result into an int.
  return Pixel{s[0], s[1], s[2], alpha ? s[3] : std::uint8_t{0}};
}

TEST(WebpReader, LosslessKeepsEveryValueAndItsAlpha) {
  const Bytes samples = rgbaSamples(9, 6);
  for (const bool alpha : {true, false}) {
    // The two flags are lossless and alpha, in that order.
    const LoadResult loaded = loadBytes(testenc::encodeWebp(samples, 9, 6, true, alpha));
    ASSERT_EQ(loaded.code, LoadCode::Complete) << loaded.reason;
    EXPECT_EQ(loaded.format, PictureFormat::Webp);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 9; ++x) {
        // WebP stores no colour under Alpha 0, so only the alpha is certain there.
        const Pixel expected = at(samples, 9, x, y, alpha);
        const Pixel got = pixelOf(loaded.picture, x, y);
        EXPECT_EQ(got.alpha, expected.alpha) << x << "," << y;
        // Without an alpha channel every expected alpha is 0, so the second condition is needed to
        // have the colours compared at all.
        if (expected.alpha != 0 || !alpha) {
          EXPECT_EQ(got, expected) << x << "," << y;
        }
      }
    }
  }
}

TEST(WebpReader, LossyWithoutAlphaHasAlphaZeroAndWithItKeepsIt) {
  Bytes samples = rgbaSamples(16, 16);
  // Alpha is every fourth byte, from byte 3 on. Bytes 3, 11, 19 get 255 and bytes 7, 15, 23 get
  // 90, so opaque and translucent pixels alternate along a row.
  for (std::size_t i = 3; i < samples.size(); i += 4) samples[i] = i % 8 == 3 ? 255 : 90;
  const LoadResult plain = loadBytes(testenc::encodeWebp(samples, 16, 16, false, false));
  ASSERT_EQ(plain.code, LoadCode::Complete) << plain.reason;
  for (int y = 0; y < 16; ++y) {
    for (const Pixel& p : plain.picture.row(y)) EXPECT_EQ(p.alpha, 0);
  }
  const LoadResult withAlpha = loadBytes(testenc::encodeWebp(samples, 16, 16, false, true));
  ASSERT_EQ(withAlpha.code, LoadCode::Complete) << withAlpha.reason;
  // Counts the pixels whose alpha came back unchanged, out of 256; the check below lets up to 55
  // differ.
  int kept = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) kept += pixelOf(withAlpha.picture, x, y).alpha == at(samples, 16, x, y, true).alpha;
  }
  EXPECT_GT(kept, 200);  // lossy alpha is filtered, yet nearly every value stays
}

TEST(WebpReader, AnAnimationGivesItsFirstFrameAndItsFrameCount) {
  Bytes samples = rgbaSamples(8, 5);
  // Full alpha everywhere, so that no pixel is transparent and every colour can be compared.
  for (std::size_t i = 3; i < samples.size(); i += 4) samples[i] = 255;
  const LoadResult loaded = loadBytes(testenc::encodeAnimatedWebp(samples, 8, 5, 3));
  ASSERT_EQ(loaded.code, LoadCode::Complete) << loaded.reason;
  EXPECT_EQ(loaded.frames, 3U);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 8; ++x) {
      const Pixel got = pixelOf(loaded.picture, x, y);
      const Pixel expected = at(samples, 8, x, y, true);
      EXPECT_EQ(got.red, expected.red) << x << "," << y;
      EXPECT_EQ(got.green, expected.green) << x << "," << y;
      EXPECT_EQ(got.blue, expected.blue) << x << "," << y;
    }
  }
}

// One unreadable file with the refusal it must give. Each row owns its bytes, so the intact files
// stay usable after the table is built.
struct Refusal {
  std::string name;
  Bytes file;
  LoadCode code;
  std::string reason;  // the whole reason, or its start when it ends in "..."
};

TEST(WebpReader, RefusesWhatDoesNotDecodeWhole) {
  const Bytes lossy = testenc::encodeWebp(rgbaSamples(30, 20), 30, 20, false, false);
  const Bytes lossless = testenc::encodeWebp(rgbaSamples(30, 20), 30, 20, true, true);
  const Bytes animated = testenc::encodeAnimatedWebp(rgbaSamples(30, 20), 30, 20, 2);
  // Copies the first `length` bytes, which must not be more than the file has.
  const auto cut = [](const Bytes& file, std::size_t length) {
    return Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
  };
  const std::string ends = "file ends before the end of the WebP data (its RIFF size)";
  Bytes damaged = lossy;
  // Bytes 0 to 39 stay, and with them the RIFF and chunk headers, and the size does not change.
  // The file is thus still known as WebP and counts as broken, not as truncated.
  for (std::size_t i = 40; i < damaged.size(); ++i) damaged[i] = static_cast<std::uint8_t>(i * 7);
  Bytes unknown = lossy;
  // Byte 15 is the last character of the first chunk's name, after the 12 bytes of the RIFF
  // header, so "VP8 " becomes "VP8Q".
  unknown[15] = 'Q';
  // The cuts range from just after the headers to a single missing byte, and all give the same
  // code and reason.
  const std::vector<Refusal> refusals = {
      {"CutInTheHead", cut(lossy, 20), LoadCode::WebpTruncated, ends},
      {"CutLossy", cut(lossy, lossy.size() / 2), LoadCode::WebpTruncated, ends},
      {"CutLossless", cut(lossless, lossless.size() - 1), LoadCode::WebpTruncated, ends},
      {"CutAnimation", cut(animated, animated.size() - 10), LoadCode::WebpTruncated, ends},
      {"DamagedLossy", damaged, LoadCode::WebpBroken, "the WebP data is damaged (..."},
      {"UnknownFirstChunk", unknown, LoadCode::WebpBroken,
       "the WebP data is damaged (a first chunk that is neither VP8X, VP8 nor VP8L)"},
  };
  for (const Refusal& r : refusals) {
    expectRefusal(loadBytes(r.file), r.code, PictureFormat::Webp, r.reason, r.name);
  }
  // The intact files hold 30 x 20 = 600 pixels, one more than the limit, so lossy, lossless and
  // animated files must all be refused for their size alone.
  for (const Bytes& file : {lossy, lossless, animated}) {
    const LoadResult limited = loadBytes(file, LoadOptions{599});
    EXPECT_EQ(limited.code, LoadCode::TooLarge);
    EXPECT_EQ(limited.reason, "picture of 30 x 20 pixels is larger than the limit of 599 pixels");
  }
}

}  // namespace
}  // namespace pixelvane
