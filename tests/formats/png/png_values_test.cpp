// The values the reader gives for every colour type, bit depth, kind of
// transparency and interlacing, each checked against values worked out
// here from the stored samples.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "picture_loading.h"
#include "png_builder.h"

namespace pixelvane {

namespace {

using namespace load_test;
using testpng::Bytes;
using testpng::Chunk;
using testpng::Samples;

struct Case {
  std::uint8_t colourType;
  std::uint8_t bitDepth;
  bool transparency;  // a tRNS chunk
  bool interlace;

  friend void PrintTo(const Case& c, std::ostream* os) {
    *os << "type" << int{c.colourType} << "_depth" << int{c.bitDepth}
        << (c.transparency ? "_trns" : "") << (c.interlace ? "_adam7" : "");
  }
};

constexpr std::uint32_t kWidth = 10;
constexpr std::uint32_t kHeight = 9;  // every Adam7 pass holds pixels

std::uint16_t maxSample(std::uint8_t depth) {
  return static_cast<std::uint16_t>((1U << depth) - 1);
}

// A sample that varies with the position and the channel, within the depth.
std::uint16_t sampleAt(std::uint32_t x, std::uint32_t y, std::size_t channel, std::uint8_t depth) {
  const std::uint32_t mixed =
      (x * 2654435761U) ^ (y * 40503U) ^ (static_cast<std::uint32_t>(channel) * 977U);
  return static_cast<std::uint16_t>((mixed >> 7) & maxSample(depth));
}

// 8 bits from a sample: scaled up below 8 bits, the high byte at 16.
std::uint8_t eightBits(std::uint16_t sample, std::uint8_t depth) {
  if (depth == 16) return static_cast<std::uint8_t>(sample >> 8);
  return static_cast<std::uint8_t>(sample * (255 / maxSample(depth)));
}

// A palette whose entries differ in every channel.
std::vector<std::array<std::uint8_t, 3>> palette(std::uint8_t depth) {
  std::vector<std::array<std::uint8_t, 3>> entries;
  for (unsigned n = 0; n <= maxSample(depth); ++n) {
    entries.push_back({static_cast<std::uint8_t>(n * 7 + 3), static_cast<std::uint8_t>(250 - n),
                       static_cast<std::uint8_t>(n * 13)});
  }
  return entries;
}

struct Made {
  Bytes file;
  Rows expected;
};

// The picture of a case and the pixels the reader must give for it.
Made make(const Case& c) {
  const std::size_t channels = testpng::samplesPerPixel(c.colourType);
  Samples samples(kHeight, std::vector<std::vector<std::uint16_t>>(kWidth));
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      for (std::size_t ch = 0; ch < channels; ++ch) {
        samples[y][x].push_back(sampleAt(x, y, ch, c.bitDepth));
      }
    }
  }
  std::vector<Chunk> before;
  // The colour key: the samples of pixel (0, 0), which pixels (1, 0) and
  // (2, 3) repeat; at 16 bits pixel (3, 3) matches in the high bytes alone.
  std::vector<std::uint16_t> key = samples[0][0];
  const auto entries = palette(c.bitDepth);
  Bytes trnsAlpha;
  if (c.colourType == 3) {
    Bytes plte;
    for (const auto& e : entries) plte.insert(plte.end(), e.begin(), e.end());
    before.push_back({"PLTE", plte});
    // Fewer alpha values than entries: the rest are opaque.
    for (std::size_t n = 0; n < (entries.size() + 1) / 2; ++n) {
      trnsAlpha.push_back(static_cast<std::uint8_t>(n * 37 % 256));
    }
    if (c.transparency) before.push_back({"tRNS", trnsAlpha});
  } else if (c.transparency) {
    samples[0][1] = key;
    samples[3][2] = key;
    if (c.bitDepth == 16) {
      samples[3][3] = key;
      for (auto& s : samples[3][3]) s ^= 0x0001;
    }
    Bytes trns;
    for (const std::uint16_t k : key) {
      const Bytes two = testpng::u16s({k});
      trns.insert(trns.end(), two.begin(), two.end());
    }
    before.push_back({"tRNS", trns});
  }

  Made made;
  made.file = testpng::encode(samples, c.bitDepth, c.colourType, c.interlace, before);
  made.expected = Rows(kHeight);
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const auto& s = samples[y][x];
      Pixel p;
      switch (c.colourType) {
        case 0:
        case 4:
          p.red = p.green = p.blue = eightBits(s[0], c.bitDepth);
          p.alpha = c.colourType == 4 ? eightBits(s[1], c.bitDepth) : 0;
          break;
        case 2:
        case 6:
          p.red = eightBits(s[0], c.bitDepth);
          p.green = eightBits(s[1], c.bitDepth);
          p.blue = eightBits(s[2], c.bitDepth);
          p.alpha = c.colourType == 6 ? eightBits(s[3], c.bitDepth) : 0;
          break;
        case 3:
          p.red = entries[s[0]][0];
          p.green = entries[s[0]][1];
          p.blue = entries[s[0]][2];
          p.alpha = 0;
          if (c.transparency) p.alpha = s[0] < trnsAlpha.size() ? trnsAlpha[s[0]] : 255;
          break;
        default:
          break;
      }
      if (c.transparency && (c.colourType == 0 || c.colourType == 2)) {
        p.alpha = s == key ? 0 : 255;
      }
      made.expected[y].push_back(p);
    }
  }
  return made;
}

class PngValues : public ::testing::TestWithParam<Case> {};

TEST_P(PngValues, AreTheStoredSamplesWithTheAlphaRules) {
  const Made made = make(GetParam());
  for (const Feed feed : kFeeds) {
    SCOPED_TRACE(nameOf(feed));
    const LoadResult loaded = loadVia(feed, made.file);
    ASSERT_EQ(loaded.code, LoadCode::Complete) << loaded.reason;
    EXPECT_EQ(loaded.reason, "");
    EXPECT_EQ(pictureOf(loaded.picture), made.expected);
  }
}

std::vector<Case> everyKind() {
  const std::vector<std::pair<std::uint8_t, std::vector<std::uint8_t>>> depths = {
      {0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
  std::vector<Case> cases;
  for (const auto& [type, list] : depths) {
    for (const std::uint8_t depth : list) {
      for (const bool interlace : {false, true}) {
        cases.push_back({type, depth, false, interlace});
        if (type != 4 && type != 6) cases.push_back({type, depth, true, interlace});
      }
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, PngValues, ::testing::ValuesIn(everyKind()),
                         [](const ::testing::TestParamInfo<Case>& param) {
                           std::ostringstream name;
                           PrintTo(param.param, &name);
                           return name.str();
                         });

// A 16-bit sample keeps its high byte, not a rounded value: 0x80FF is 128.
TEST(PngValues, SixteenBitsKeepTheHighByte) {
  const Samples samples = {{{0x80FF, 0x00FF, 0xFF00}}};
  const LoadResult loaded = loadBytes(testpng::encode(samples, 16, 2));
  ASSERT_EQ(loaded.code, LoadCode::Complete);
  EXPECT_EQ(pixelOf(loaded.picture, 0, 0), rgba(128, 0, 255, 0));
}

// Colour management chunks change nothing; an ancillary chunk with a bad
// CRC is dropped; an animation's frames leave the default image alone.
TEST(PngValues, IgnoreGammaColourChunksBadAncillaryChunksAndAnimation) {
  const Samples samples = {{{10, 20, 30}, {40, 50, 60}}};
  const Bytes plain = testpng::encode(samples, 8, 2);
  testpng::PngPlan plan;
  plan.width = 2;
  plan.raw = testpng::scanlines(samples, 8, 2, false);
  plan.before = {{"gAMA", {0, 0, 0x27, 0x10}},  // gamma 0.1
                 {"sRGB", {0}},
                 {"acTL", {0, 0, 0, 1, 0, 0, 0, 0}},
                 {"tEXt", {'a', 0, 'b'}}};
  plan.idatChunks = 2;
  Bytes file = testpng::build(plan);
  // Spoil the tEXt chunk's CRC: the last byte before the first IDAT.
  const std::vector<std::size_t> offsets = testpng::chunkOffsets(file);
  file[offsets[5] - 1] ^= 0xFF;
  const LoadResult loaded = loadBytes(file);
  ASSERT_EQ(loaded.code, LoadCode::Complete) << loaded.reason;
  EXPECT_EQ(pictureOf(loaded.picture), pictureOf(loadBytes(plain).picture));
  EXPECT_EQ(pixelOf(loaded.picture, 1, 0), rgba(40, 50, 60, 0));
}

// The front door knows a PNG by its signature, and a file that starts with
// only part of it is no picture.
TEST(PngValues, AreFoundByTheSignatureAlone) {
  const Bytes file = testpng::encode({{{7}}}, 8, 0);
  EXPECT_EQ(loadBytes(file).code, LoadCode::Complete);
  std::istringstream in(std::string(file.begin(), file.end()));
  EXPECT_EQ(announcedPixels(in), 1U);
  const LoadResult part = loadBytes(Bytes(file.begin(), file.begin() + 7));
  EXPECT_EQ(part.code, LoadCode::NotAPicture);
  EXPECT_EQ(part.format, PictureFormat::Unknown);
}

}  // namespace

}  // namespace pixelvane
