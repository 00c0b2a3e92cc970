// The WebP reader through the front door: lossless values exactly, alpha
// kept or cleared, an animation's first frame and count, and the refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "address_sanitizer.h"
#ifndef _WIN32
#include "child_load.h"  // a load in a forked child: POSIX only
#endif
#include "load_picture.h"
#include "picture_encoders.h"
#include "picture_loading.h"
#include "webp_detail.h"

namespace pixelvane {
namespace {

using load_test::Feed;
using load_test::kFeeds;
using load_test::loadBytes;
using load_test::loadVia;
using testenc::Bytes;
using webp_detail::WebpCause;
using webp_detail::WebpCode;

// A refusal told as the WebP reader's, down to the reader's own cause.
void expectWebpRefusal(const LoadResult& loaded, WebpCode code, const std::string& reason,
                       const std::string& name) {
  EXPECT_EQ(webp_detail::webpCodeOf(loaded), code) << name;
  load_test::expectRefusal(loaded, code.code, PictureFormat::Webp, reason, name);
}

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
  for (std::size_t i = 3; i < samples.size(); i += 4) samples[i] = i % 8 == 3 ? 255 : 90;
  const LoadResult plain = loadBytes(testenc::encodeWebp(samples, 16, 16, false, false));
  ASSERT_EQ(plain.code, LoadCode::Complete) << plain.reason;
  for (int y = 0; y < 16; ++y) {
    for (const Pixel& p : plain.picture.row(y)) EXPECT_EQ(p.alpha, 0);
  }
  const LoadResult withAlpha = loadBytes(testenc::encodeWebp(samples, 16, 16, false, true));
  ASSERT_EQ(withAlpha.code, LoadCode::Complete) << withAlpha.reason;
  int kept = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x)
      kept += pixelOf(withAlpha.picture, x, y).alpha == at(samples, 16, x, y, true).alpha;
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

struct Refusal {
  std::string name;
  Bytes file;
  WebpCode code;
  std::string reason;  // the whole reason, or its start when it ends in "..."
};

TEST(WebpReader, RefusesWhatDoesNotDecodeWhole) {
  const Bytes lossy = testenc::encodeWebp(rgbaSamples(30, 20), 30, 20, false, false);
  const Bytes lossless = testenc::encodeWebp(rgbaSamples(30, 20), 30, 20, true, true);
  const Bytes animated = testenc::encodeAnimatedWebp(rgbaSamples(30, 20), 30, 20, 2);
  const auto cut = [](const Bytes& file, std::size_t length) {
    return Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
  };
  const std::string ends = "file ends before the end of the WebP data (its RIFF size)";
  Bytes damaged = lossy;
  for (std::size_t i = 40; i < damaged.size(); ++i) damaged[i] = static_cast<std::uint8_t>(i * 7);
  Bytes unknown = lossy;
  unknown[15] = 'Q';
  const std::vector<Refusal> refusals = {
      {"CutInTheHead", cut(lossy, 20), WebpCause::Truncated, ends},
      {"CutLossy", cut(lossy, lossy.size() / 2), WebpCause::Truncated, ends},
      {"CutLossless", cut(lossless, lossless.size() - 1), WebpCause::Truncated, ends},
      {"CutAnimation", cut(animated, animated.size() - 10), WebpCause::Truncated, ends},
      {"DamagedLossy", damaged, WebpCause::Broken, "the WebP data is damaged (..."},
      {"UnknownFirstChunk", unknown, WebpCause::Broken,
       "the WebP data is damaged (a first chunk that is neither VP8X, VP8 nor VP8L)"},
  };
  for (const Refusal& r : refusals) {
    expectWebpRefusal(loadBytes(r.file), r.code, r.reason, r.name);
  }
  for (const Bytes& file : {lossy, lossless, animated}) {
    const LoadResult limited = loadBytes(file, LoadOptions{599});
    EXPECT_EQ(limited.code, LoadCode::TooLarge);
    EXPECT_EQ(limited.reason, "picture of 30 x 20 pixels is larger than the limit of 599 pixels");
  }
}

// Files put together chunk by chunk: a chunk is its name, its size, its
// payload and the pad byte after an odd payload.
void putU24(Bytes& b, std::uint32_t v) {
  for (int n = 0; n < 3; ++n) b.push_back(static_cast<std::uint8_t>(v >> (8 * n)));
}
void putU32(Bytes& b, std::uint32_t v) {
  putU24(b, v);
  b.push_back(static_cast<std::uint8_t>(v >> 24));
}

Bytes chunk(const std::string& name, const Bytes& payload) {
  Bytes b(name.begin(), name.end());
  putU32(b, static_cast<std::uint32_t>(payload.size()));
  b.insert(b.end(), payload.begin(), payload.end());
  if (payload.size() % 2 != 0) b.push_back(0);
  return b;
}

// "RIFF", the size of what follows, "WEBP" and the chunks.
Bytes riff(const std::vector<Bytes>& chunks) {
  Bytes body = {'W', 'E', 'B', 'P'};
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes b = {'R', 'I', 'F', 'F'};
  putU32(b, static_cast<std::uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// The chunks of a simple file: all of it after its RIFF header.
Bytes chunksOf(const Bytes& file) { return Bytes(file.begin() + 12, file.end()); }

constexpr std::uint8_t kAnimationFlag = 0x02;
constexpr std::uint8_t kAlphaFlag = 0x10;

Bytes vp8x(std::uint8_t flags, std::uint32_t width, std::uint32_t height) {
  Bytes payload = {flags, 0, 0, 0};
  putU24(payload, width - 1);
  putU24(payload, height - 1);
  return chunk("VP8X", payload);
}

// A frame of `width` x `height` pixels at (0, 0), lasting 100 ms.
Bytes anmf(std::uint32_t width, std::uint32_t height, const Bytes& frameChunks) {
  Bytes payload;
  putU24(payload, 0);
  putU24(payload, 0);
  putU24(payload, width - 1);
  putU24(payload, height - 1);
  putU24(payload, 100);
  payload.push_back(0);
  payload.insert(payload.end(), frameChunks.begin(), frameChunks.end());
  return chunk("ANMF", payload);
}

const Bytes kAnim = chunk("ANIM", {0, 0, 0, 0, 0, 0});

// The lossless 1 x 1 picture of these samples, its VP8L chunk alone.
const Bytes kOnePixel = {200, 100, 50, 255};
Bytes onePixelChunk() { return chunksOf(testenc::encodeWebp(kOnePixel, 1, 1, true, true)); }

// An animation of `frames` frames of the one pixel, with `between` after
// the first frame.
Bytes onePixelAnimation(int frames, const Bytes& between = {}) {
  const Bytes frame = anmf(1, 1, onePixelChunk());
  std::vector<Bytes> chunks = {vp8x(kAnimationFlag | kAlphaFlag, 1, 1), kAnim, frame};
  if (!between.empty()) chunks.push_back(between);
  for (int n = 1; n < frames; ++n) chunks.push_back(frame);
  return riff(chunks);
}

// A lossless WebP of 100 x 100 pixels of one colour in 28 bytes, a file of
// libwebp's own tests; its first chunk holds just 8 bytes.
// A first chunk too small for the header that gives the picture's size,
// in a file that is whole: a VP8L chunk of 3 bytes, a VP8X chunk of 4.
TEST(WebpReader, RefusesAFirstChunkTooSmallForItsHeader) {
  const Bytes vp8l = onePixelChunk();
  const std::vector<std::pair<std::string, Bytes>> files = {
      {"Vp8l", riff({chunk("VP8L", {0x2F, 0, 0}), chunk("JUNK", {1, 2, 3, 4, 5, 6})})},
      {"Vp8x", riff({chunk("VP8X", {0, 0, 0, 0}), vp8l})},
  };
  for (const auto& [name, file] : files) {
    expectWebpRefusal(loadBytes(file), WebpCause::Broken,
                      "the WebP data is damaged (a first chunk too small for its header)", name);
  }
}

TEST(WebpReader, ReadsAFileShorterThanThirtyBytes) {
  const Bytes file = {0x52, 0x49, 0x46, 0x46, 0x14, 0x00, 0x00, 0x00, 0x57, 0x45,
                      0x42, 0x50, 0x56, 0x50, 0x38, 0x4C, 0x08, 0x00, 0x00, 0x00,
                      0x2F, 0x63, 0xC0, 0x18, 0x10, 0x88, 0x88, 0x08};
  for (const Feed feed : kFeeds) {
    const LoadResult loaded = loadVia(feed, file);
    ASSERT_EQ(loaded.code, LoadCode::Complete) << load_test::nameOf(feed) << ": " << loaded.reason;
    ASSERT_EQ(loaded.picture.width(), 100);
    ASSERT_EQ(loaded.picture.height(), 100);
    for (int y = 0; y < 100; ++y) {
      for (const Pixel& p : loaded.picture.row(y)) ASSERT_EQ(p, (Pixel{0, 0, 0, 0}));
    }
  }
}

// Only the chunks up to the first frame are read: still pictures with more
// than 64 MiB of Exif after the picture or of a colour profile before it,
// and an animation with as much of a chunk of no known kind after its first
// frame, load whole, and the animation's frames are all counted.
TEST(WebpReader, ReadsOnlyTheChunksTheFirstFrameNeeds) {
  const Bytes big = chunk("JUNK", Bytes((std::size_t{64} << 20) + (std::size_t{1} << 16), 0x5A));
  const auto named = [&big](const char* name) {
    Bytes c = big;
    std::copy_n(name, 4, c.begin());
    return c;
  };
  const struct {
    const char* name;
    Bytes file;
    std::uint32_t frames;
  } cases[] = {
      {"ExifAfter", riff({vp8x(0x08 | kAlphaFlag, 1, 1), onePixelChunk(), named("EXIF")}), 1},
      {"ProfileBefore", riff({vp8x(0x20 | kAlphaFlag, 1, 1), named("ICCP"), onePixelChunk()}), 1},
      {"Animation", onePixelAnimation(3, big), 3},
  };
  for (const Feed feed : kFeeds) {
    for (const auto& c : cases) {
      const std::string name = std::string(c.name) + " " + load_test::nameOf(feed);
      const LoadResult loaded = loadVia(feed, c.file);
      ASSERT_EQ(loaded.code, LoadCode::Complete) << name << ": " << loaded.reason;
      EXPECT_EQ(pixelOf(loaded.picture, 0, 0), (Pixel{200, 100, 50, 255})) << name;
      EXPECT_EQ(loaded.frames, c.frames) << name;
    }
  }
}

// A file that ends before its RIFF size does is cut, whatever that size or
// a chunk's size claims, even past the decoder's memory.
TEST(WebpReader, AFileThatEndsEarlyIsCutWhateverItsSizesClaim) {
  Bytes claimsMore = testenc::encodeWebp(rgbaSamples(2, 11), 2, 11, true, true);
  claimsMore[4] = claimsMore[5] = claimsMore[6] = claimsMore[7] = 0x30;
  Bytes firstChunkClaims = claimsMore;
  firstChunkClaims[16] = firstChunkClaims[17] = firstChunkClaims[18] = firstChunkClaims[19] = 0x30;
  // A chunk after the frame, and the second frame, that claim 0x30303030 bytes.
  const auto claiming = [](Bytes file, std::size_t sizeAt) {
    file.resize(sizeAt + 4 + 100, 0x30);
    for (std::size_t n = 0; n < 8; ++n) file[n < 4 ? 4 + n : sizeAt + n - 4] = 0x30;
    return file;
  };
  const Bytes still = riff({vp8x(kAlphaFlag, 1, 1), onePixelChunk(), chunk("XMP ", {1, 2})});
  const Bytes animation = onePixelAnimation(2);
  const std::size_t secondFrame = animation.size() - anmf(1, 1, onePixelChunk()).size();
  const std::vector<std::pair<std::string, Bytes>> files = {
      {"RiffSize", claimsMore},
      {"FirstChunkSize", firstChunkClaims},
      {"ChunkAfterTheFrame", claiming(still, still.size() - 6)},
      {"SecondFrame", claiming(animation, secondFrame + 4)},
  };
  for (const Feed feed : kFeeds) {
    for (const auto& [name, file] : files) {
      expectWebpRefusal(loadVia(feed, file), WebpCause::Truncated,
                        "file ends before the end of the WebP data (its RIFF size)",
                        name + " " + load_test::nameOf(feed));
    }
  }
}

#ifndef _WIN32
// The frames of an animation are counted from the chunks' headers alone: a
// million frames of one pixel, 44 MB of file, add nothing to the peak
// memory of the load but the first frame's few bytes.
TEST(WebpReader, CountsFramesWithoutMemoryForThem) {
  if (kUnderAddressSanitizer) GTEST_SKIP() << "AddressSanitizer's shadow memory counts in the peak";
  constexpr int kFrames = 1'000'000;
  const Bytes file = onePixelAnimation(kFrames);
  const ChildLoad loaded = loadInChild(file);
  ASSERT_TRUE(loaded.ran) << loaded.ending;
  ASSERT_EQ(loaded.code, LoadCode::Complete) << loaded.reason;
  EXPECT_EQ(loaded.frames, static_cast<std::uint32_t>(kFrames));
  EXPECT_LE(loaded.peakGrowth, std::uint64_t{8} << 20)
      << "the load of " << file.size() << " bytes added " << (loaded.peakGrowth >> 20)
      << " MiB to the peak";
}

#endif  // _WIN32

}  // namespace
}  // namespace pixelvane
