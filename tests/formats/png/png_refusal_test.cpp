// Every kind of PNG file the reader refuses, with its result code, its exact
// diagnostic line and the 1 x 1 start-up picture: a PNG loads whole or not
// at all.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "picture_loading.h"
#include "png_builder.h"
#include "png_detail.h"

namespace pixelvane {

namespace {

using namespace load_test;
using png_detail::PngCause;
using png_detail::PngCode;
using png_detail::pngCodeOf;
using testpng::Bytes;
using testpng::PngPlan;

// A 6 x 5 RGB picture in two IDAT chunks, with a tEXt chunk after them.
PngPlan samplePlan() {
  testpng::Samples samples(5, std::vector<std::vector<std::uint16_t>>(6));
  for (std::size_t y = 0; y < 5; ++y) {
    for (std::size_t x = 0; x < 6; ++x) {
      samples[y][x] = {static_cast<std::uint16_t>(x * 40), static_cast<std::uint16_t>(y * 50), 7};
    }
  }
  PngPlan plan;
  plan.width = 6;
  plan.height = 5;
  plan.raw = testpng::scanlines(samples, 8, 2, false);
  plan.idatChunks = 2;
  plan.after = {{"tEXt", {'k', 0, 'v'}}};
  return plan;
}

Bytes sample() { return testpng::build(samplePlan()); }

// The sample with its IHDR fields replaced (and its CRC made right).
Bytes withHeader(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t type,
                 std::uint8_t interlace = 0) {
  PngPlan plan = samplePlan();
  Bytes file = testpng::build(plan);
  const Bytes ihdr =
      testpng::chunk({"IHDR", testpng::ihdrData(width, height, depth, type, interlace)});
  std::copy(ihdr.begin(), ihdr.end(), file.begin() + 8);
  return file;
}

Bytes cut(Bytes file, std::size_t length) {
  file.resize(length);
  return file;
}

void refuse(const Bytes& file, PngCode code, const std::string& text,
            const LoadOptions& options = {}) {
  const LoadResult loaded = loadBytes(file, options);
  EXPECT_EQ(pngCodeOf(loaded), code);
  EXPECT_FALSE(loaded.loaded());
  EXPECT_EQ(loaded.reason, text);
  EXPECT_EQ(loaded.format, PictureFormat::Png);
  EXPECT_EQ(pictureOf(loaded.picture), blankPicture(1, 1));
}

const std::string kEndsEarly = "file ends before the end of the PNG data (its IEND chunk)";

TEST(PngRefusal, TheSampleItselfLoads) {
  const LoadResult loaded = loadBytes(sample());
  ASSERT_EQ(loaded.code, LoadCode::Complete) << loaded.reason;
  EXPECT_EQ(pixelOf(loaded.picture, 5, 4), rgba(200, 200, 7, 0));
}

// Cut at every chunk boundary, inside every chunk's header, data and CRC,
// and at every byte of the image data: always refused, never a part.
TEST(PngRefusal, ACutAnywhereIsRefusedAsEndingEarly) {
  const Bytes file = sample();
  for (std::size_t length = 8; length < file.size(); ++length) {
    SCOPED_TRACE("cut at " + std::to_string(length) + " of " + std::to_string(file.size()));
    for (const Feed feed : kFeeds) {
      const LoadResult loaded = loadVia(feed, cut(file, length));
      EXPECT_EQ(pngCodeOf(loaded), PngCause::Truncated);
      EXPECT_EQ(loaded.reason, kEndsEarly);
      EXPECT_EQ(pictureOf(loaded.picture), blankPicture(1, 1));
    }
  }
}

TEST(PngRefusal, AtEveryChunkBoundary) {
  const Bytes file = sample();
  const std::vector<std::size_t> offsets = testpng::chunkOffsets(file);
  ASSERT_EQ(offsets.size(), 6U);  // IHDR, 2 IDAT, tEXt, IEND, the end
  for (std::size_t n = 0; n + 1 < offsets.size(); ++n) {
    SCOPED_TRACE("cut before chunk " + std::to_string(n));
    refuse(cut(file, offsets[n]), PngCause::Truncated, kEndsEarly);
  }
}

// A flipped bit in any critical chunk's CRC (or its data) refuses the file.
TEST(PngRefusal, ACriticalChunkWithABadCrc) {
  const Bytes file = sample();
  const std::vector<std::size_t> offsets = testpng::chunkOffsets(file);
  for (const std::size_t chunk : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{4}}) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    Bytes crc = file;
    crc[offsets[chunk + 1] - 1] ^= 0x10;
    refuse(crc, PngCause::Checksum, "a critical chunk fails its CRC check: the file is damaged");
  }
  // A sample in the first IDAT, past the zlib and block headers: the data
  // still inflates, only the CRC tells.
  Bytes data = file;
  data[offsets[1] + 8 + 2 + 5 + 3] ^= 0x01;
  refuse(data, PngCause::Checksum, "a critical chunk fails its CRC check: the file is damaged");
}

struct HeaderCase {
  std::string name;
  std::function<Bytes()> file;
  PngCode code;
  std::string text;

  friend void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }
};

class PngHeaderRefusal : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(PngHeaderRefusal, GivesItsCodeAndLine) {
  refuse(GetParam().file(), GetParam().code, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PngHeaderRefusal,
    ::testing::Values(
        HeaderCase{"ZeroWidth", [] { return withHeader(0, 5, 8, 2); }, LoadCode::BadSize,
                   "unsupported picture size 0 x 5 (width and height must be at least 1)"},
        HeaderCase{"ZeroHeight", [] { return withHeader(6, 0, 8, 2); }, LoadCode::BadSize,
                   "unsupported picture size 6 x 0 (width and height must be at least 1)"},
        HeaderCase{"WidthBeyondPng", [] { return withHeader(0x80000000U, 1, 8, 2); },
                   PngCause::BadHeader,
                   "the IHDR chunk describes no PNG picture (a width or height beyond 2^31 - 1)"},
        HeaderCase{"RgbAtFourBits", [] { return withHeader(6, 5, 4, 2); }, PngCause::BadHeader,
                   "the IHDR chunk describes no PNG picture (bit depth 4 with colour type 2)"},
        HeaderCase{"PaletteAtSixteenBits", [] { return withHeader(6, 5, 16, 3); },
                   PngCause::BadHeader,
                   "the IHDR chunk describes no PNG picture (bit depth 16 with colour type 3)"},
        HeaderCase{"GreyAtThreeBits", [] { return withHeader(6, 5, 3, 0); }, PngCause::BadHeader,
                   "the IHDR chunk describes no PNG picture (bit depth 3 with colour type 0)"},
        HeaderCase{"ColourTypeFive", [] { return withHeader(6, 5, 8, 5); }, PngCause::BadHeader,
                   "the IHDR chunk describes no PNG picture (unknown colour type 5)"},
        HeaderCase{"InterlaceTwo", [] { return withHeader(6, 5, 8, 2, 2); }, PngCause::BadHeader,
                   "the IHDR chunk describes no PNG picture (unknown interlace method)"},
        HeaderCase{"FirstChunkNotIhdr",
                   [] {
                     Bytes file = sample();
                     file[12] = 'i';
                     return file;
                   },
                   PngCause::BadHeader,
                   "the IHDR chunk describes no PNG picture (the file does not start with a "
                   "13-byte IHDR chunk)"}),
    [](const ::testing::TestParamInfo<HeaderCase>& param) { return param.param.name; });

// A picture over the load's limit is refused from its header, before the
// picture's memory is taken; one at the limit loads.
TEST(PngRefusal, OverThePixelLimit) {
  refuse(sample(), LoadCode::TooLarge,
         "picture of 6 x 5 pixels is larger than the limit of 29 pixels", LoadOptions{29});
  EXPECT_EQ(loadBytes(sample(), LoadOptions{30}).code, LoadCode::Complete);
  // The default limit holds against a header's largest sizes.
  refuse(withHeader(0x7FFFFFFF, 0x7FFFFFFF, 8, 2), LoadCode::TooLarge,
         "picture of 2147483647 x 2147483647 pixels is larger than the limit of 268435456 pixels");
}

// The decoder's working memory is the caller's bound. One row of 2^20 RGB
// pixels, whose scanline buffer alone takes 3 MiB, loads under a generous
// bound and is refused as too large under a small one, with that bound in
// the reason.
TEST(PngRefusal, TakesTheDecoderMemoryFromTheOptions) {
  constexpr std::uint32_t kWidth = 1U << 20;
  PngPlan plan;
  plan.width = kWidth;
  plan.raw.assign(1 + std::size_t{3} * kWidth, 0);  // filter byte 0, then black
  plan.raw.back() = 200;                            // but the last pixel's blue
  const Bytes file = testpng::build(plan);
  const struct {
    const char* name;
    std::size_t memory;
    std::string reason;  // empty when the picture loads
  } cases[] = {
      {"Default", LoadOptions{}.maxDecoderMemory, ""},
      {"Generous", std::size_t{32} << 20, ""},
      {"TwoMiB", std::size_t{2} << 20,
       "picture of 1048576 x 1 pixels needs more than 2 MiB of decoder memory"},
      {"OneMiB", std::size_t{1} << 20,
       "picture of 1048576 x 1 pixels needs more than 1 MiB of decoder memory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoadOptions options;
    options.maxDecoderMemory = c.memory;
    if (!c.reason.empty()) {
      refuse(file, LoadCode::TooLarge, c.reason, options);
      continue;
    }
    const LoadResult loaded = loadBytes(file, options);
    ASSERT_EQ(loaded.code, LoadCode::Complete) << loaded.reason;
    ASSERT_EQ(loaded.picture.width(), static_cast<int>(kWidth));
    ASSERT_EQ(loaded.picture.height(), 1);
    EXPECT_EQ(pixelOf(loaded.picture, 0, 0), rgba(0, 0, 0, 0));
    EXPECT_EQ(pixelOf(loaded.picture, static_cast<int>(kWidth) - 1, 0), rgba(0, 0, 200, 0));
  }
}

// Image data that inflates past the picture's rows is not inflated further:
// the rows the header announces are the picture, as in every decoder.
TEST(PngRefusal, DataBeyondThePictureIsNotRead) {
  PngPlan plan = samplePlan();
  plan.raw.resize(plan.raw.size() * 50, 0);
  const LoadResult loaded = loadBytes(testpng::build(plan));
  ASSERT_EQ(loaded.code, LoadCode::Complete) << loaded.reason;
  EXPECT_EQ(pictureOf(loaded.picture), pictureOf(loadBytes(sample()).picture));
}

// A broken zlib stream: a bad header, or a stored block whose length check
// fails, or a stream that stops before the last row.
TEST(PngRefusal, ABrokenZlibStream) {
  const std::string text = "the compressed picture data is damaged (";
  const auto check = [&](const PngPlan& plan, const std::function<void(Bytes&)>& spoil) {
    Bytes stream = testpng::zlibStored(plan.raw);
    spoil(stream);
    PngPlan broken = plan;
    broken.raw.clear();
    Bytes file = testpng::build(broken);
    // Put the spoilt stream in place of the image data: rebuild around it.
    const std::vector<std::size_t> offsets = testpng::chunkOffsets(file);
    Bytes out(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(offsets[1]));
    const Bytes idat = testpng::chunk({"IDAT", stream});
    out.insert(out.end(), idat.begin(), idat.end());
    const Bytes iend = testpng::chunk({"IEND", {}});
    out.insert(out.end(), iend.begin(), iend.end());
    const LoadResult loaded = loadBytes(out);
    EXPECT_EQ(pngCodeOf(loaded), PngCause::BadData) << loaded.reason;
    EXPECT_EQ(loaded.reason.rfind(text, 0), 0U) << loaded.reason;
    EXPECT_TRUE(isOneLine(loaded.reason));
    EXPECT_EQ(pictureOf(loaded.picture), blankPicture(1, 1));
  };
  PngPlan plan = samplePlan();
  plan.after.clear();
  {
    SCOPED_TRACE("bad zlib header");
    check(plan, [](Bytes& s) { s[1] ^= 0x01; });
  }
  {
    SCOPED_TRACE("stored length check");
    check(plan, [](Bytes& s) { s[5] ^= 0xFF; });
  }
  {
    SCOPED_TRACE("stream short of the last row");
    check(plan, [](Bytes& s) {
      s[3] = static_cast<std::uint8_t>(s[3] - 4);  // LEN four bytes less, NLEN to match
      s[5] = static_cast<std::uint8_t>(~s[3]);
      s.resize(s.size() - 8);
    });
  }
  {
    SCOPED_TRACE("bad filter type");
    PngPlan filtered = plan;
    filtered.raw[0] = 9;
    check(filtered, [](Bytes&) {});
  }
}

}  // namespace

}  // namespace pixelvane
