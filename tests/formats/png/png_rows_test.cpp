// A PNG file's rows handed over as they are decoded: only for a picture
// without alpha and without interlacing, and then the pixels, refusals and
// words of its whole load, wherever the file is cut or damaged.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "load_picture.h"
#include "picture_loading.h"
#include "png_builder.h"
#include "row_loading.h"

namespace pixelvane {

namespace {

using load_test::decodedInBands;
using load_test::expectSameLoad;
using load_test::ScratchFile;
using testpng::Bytes;

// `width` x `height` pixels of `colourType`, every sample made of its place.
testpng::Samples samplesOf(int width, int height, std::uint8_t colourType, unsigned most) {
  testpng::Samples samples(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::vector<std::uint16_t> pixel;
      for (std::size_t c = 0; c < testpng::samplesPerPixel(colourType); ++c) {
        const auto value = static_cast<unsigned>(x * 7 + y * 13) + static_cast<unsigned>(c) * 5;
        pixel.push_back(static_cast<std::uint16_t>(value % (most + 1)));
      }
      samples[static_cast<std::size_t>(y)].push_back(pixel);
    }
  }
  return samples;
}

// The rows when a load of the file hands them over, checked against its
// whole load in bands of 1, 3 and more rows than the picture has. Returns
// whether it handed them over, and (in `failed`) whether they failed.
bool checkRows(const Bytes& bytes, const std::string& name, bool* failed = nullptr) {
  ScratchFile file(".png");
  testbmp::writeFile(file.path(), bytes);
  const LoadResult whole = loadPictureFile(file.path());
  bool handed = false;
  for (const int bandRows : {1, 3, 100}) {
    const std::string trace = name + ", bands of " + std::to_string(bandRows);
    OpenedRows opened = openPictureRows(file.path());
    if (!opened.rows) {
      expectSameLoad(opened.whole, whole, trace);
      continue;
    }
    handed = true;
    EXPECT_FALSE(opened.rows->mayHaveAlpha()) << trace;
    const LoadResult got = decodedInBands(*opened.rows, bandRows, PictureFormat::Png);
    if (failed != nullptr) *failed = !got.loaded();
    expectSameLoad(got, whole, trace);
  }
  OpenedRows opened = openPictureRows(file.path());
  if (opened.rows) expectSameLoad(opened.rows->readWhole(), whole, name + ", whole");
  return handed;
}

TEST(PngRows, OnlyPicturesWithoutAlphaOrInterlacingAreHandedOver) {
  const testpng::Samples rgb = samplesOf(9, 7, 2, 255);
  const struct {
    const char* name;
    Bytes file;
    bool handed;
  } cases[] = {
      {"Rgb", testpng::encode(rgb, 8, 2), true},
      {"SixteenBitRgb", testpng::encode(samplesOf(9, 7, 2, 65535), 16, 2), true},
      {"OneBitGrey", testpng::encode(samplesOf(9, 7, 0, 1), 1, 0), true},
      {"Palette",
       testpng::encode(samplesOf(9, 7, 3, 3), 2, 3, false,
                       {{"PLTE", {1, 2, 3, 40, 50, 60, 70, 80, 90, 200, 210, 220}}}),
       true},
      {"PaletteWithTransparency",
       testpng::encode(
           samplesOf(9, 7, 3, 3), 2, 3, false,
           {{"PLTE", {1, 2, 3, 40, 50, 60, 70, 80, 90, 200, 210, 220}}, {"tRNS", {0, 255}}}),
       false},
      {"RgbWithAColourKey",
       testpng::encode(rgb, 8, 2, false, {{"tRNS", testpng::u16s({7, 13, 5})}}), false},
      {"GreyAndAlpha", testpng::encode(samplesOf(9, 7, 4, 255), 8, 4), false},
      {"RgbAndAlpha", testpng::encode(samplesOf(9, 7, 6, 255), 8, 6), false},
      {"Interlaced", testpng::encode(rgb, 8, 2, true), false},
  };
  for (const auto& c : cases) EXPECT_EQ(checkRows(c.file, c.name), c.handed) << c.name;
}

// Cut at every byte after the image data starts, and damaged in each
// chunk's CRC and in the compressed data: the rows that are handed over
// fail as the whole load does.
TEST(PngRows, FailAsTheWholeLoadWhereverTheFileIsCutOrDamaged) {
  testpng::PngPlan plan;
  plan.width = 6;
  plan.height = 5;
  plan.raw = testpng::scanlines(samplesOf(6, 5, 2, 255), 8, 2, false);
  plan.idatChunks = 2;
  plan.after = {{"tEXt", {'k', 0, 'v'}}};
  const Bytes file = testpng::build(plan);
  const std::vector<std::size_t> offsets = testpng::chunkOffsets(file);
  int failedOnTheWay = 0;
  for (std::size_t length = offsets[1]; length < file.size(); ++length) {
    bool failed = false;
    if (checkRows(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length)),
                  "cut at " + std::to_string(length), &failed)) {
      EXPECT_TRUE(failed);
      failedOnTheWay += failed ? 1 : 0;
    }
  }
  EXPECT_GT(failedOnTheWay, 0);
  for (std::size_t at = offsets[2]; at < file.size(); ++at) {
    Bytes damaged = file;
    damaged[at] ^= 0x10;
    checkRows(damaged, "damaged at " + std::to_string(at));
  }
}

}  // namespace

}  // namespace pixelvane
