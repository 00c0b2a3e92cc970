/*
 * Builds small picture files in memory for fuzzing to start from, as one list of named seeds per
 * format. For the picture formats, a plan or a few flags go to an encoder together with generated
 * pixels, and a shared helper stores the result whole and shortened. The Exif blocks are stored
 * whole only.
 */
#include "foreign_seeds.h"

#include "picture_encoders.h"

namespace pixelvane {

namespace {

using testenc::Bytes;

// The file, and the file cut at a third and at two thirds.
void addWithCuts(Seeds& seeds, const std::string& name, const Bytes& file) {
  seeds.emplace_back(name, file);
  seeds.emplace_back(name + "-cut1", Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(file.size() / 3)));
  // Multiplied before the division, so that only the final result is rounded down: 101 bytes are
  // cut to 67 here and to 33 above.
  seeds.emplace_back(name + "-cut2", Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(file.size() * 2 / 3)));
}

}  // namespace

namespace {

Seeds jpegSeeds() {
  Seeds seeds;
  struct Kind {
    const char* name;
    void (*set)(testenc::JpegPlan&);
  };
  // The setters capture nothing, which is what lets them convert to the plain function pointer in
  // Kind.
  const Kind kinds[] = {
      {"420", [](testenc::JpegPlan&) {}},
      {"422", [](testenc::JpegPlan& p) { p.lumaV = 1; }},
      {"444", [](testenc::JpegPlan& p) { p.lumaH = p.lumaV = 1; }},
      {"grey", [](testenc::JpegPlan& p) { p.channels = 1; }},
      {"cmyk", [](testenc::JpegPlan& p) { p.channels = 4; }},
      {"progressive", [](testenc::JpegPlan& p) { p.progressive = true; }},
      {"arithmetic", [](testenc::JpegPlan& p) { p.arithmetic = true; }},
      {"progressive-arithmetic", [](testenc::JpegPlan& p) { p.progressive = p.arithmetic = true; }},
      {"optimised", [](testenc::JpegPlan& p) { p.optimised = true; }},
      {"restarts", [](testenc::JpegPlan& p) { p.restartRows = 1; }},
      {"exif6", [](testenc::JpegPlan& p) { p.orientation = 6; }},
      {"exif7", [](testenc::JpegPlan& p) { p.orientation = 7; }},
      {"odd-size", [](testenc::JpegPlan& p) { p.width = 7; p.height = 3; }},
  };
  for (const Kind& k : kinds) {
    testenc::JpegPlan p;
    p.width = 12;
    p.height = 10;
    p.quality = 50;
    // Runs after the shared size and quality, so that a kind can override them, and before the
    // pixels are made, so that they fit the final plan: odd-size gets samples for 7 x 3, not 12 x
    // 10.
    k.set(p);
    addWithCuts(seeds, k.name, testenc::encodeJpeg(p, testenc::samplePixels(p.width, p.height, p.channels)));
  }
  return seeds;
}

Seeds gifSeeds() {
  Seeds seeds;
  Bytes palette;
  // The last entry is 210, 60, 7, so every component fits a byte.
  for (int n = 0; n < 8; ++n) palette.insert(palette.end(), {static_cast<std::uint8_t>(n * 30), static_cast<std::uint8_t>(200 - n * 20), static_cast<std::uint8_t>(n)});
  const auto make = [&palette](const testenc::GifPlan& p) {
    Bytes indices;
    // 5 and 8 share no factor, so eight pixels in a row use each colour once: 0, 5, 2, 7, 4, 1, 6,
    // 3.
    for (int i = 0; i < p.width * p.height; ++i) indices.push_back(static_cast<std::uint8_t>(i * 5 % 8));
    return testenc::encodeGif(p, indices, palette);
  };
  testenc::GifPlan plain;
  addWithCuts(seeds, "palette", make(plain));
  testenc::GifPlan interlaced;
  interlaced.interlaced = true;
  // GIF stores interlaced rows in four passes; 13 rows put at least two in each.
  interlaced.height = 13;
  interlaced.screenHeight = 13;
  addWithCuts(seeds, "interlaced", make(interlaced));
  testenc::GifPlan transparent;
  transparent.transparent = 2;
  addWithCuts(seeds, "transparent", make(transparent));
  testenc::GifPlan local;
  local.globalPalette = false;
  local.localPalette = true;
  addWithCuts(seeds, "local-palette", make(local));
  testenc::GifPlan animated;
  animated.frames = 3;
  addWithCuts(seeds, "animated", make(animated));
  testenc::GifPlan small;
  small.screenWidth = 12;
  small.left = 3;
  small.top = 1;
  small.height = 5;
  addWithCuts(seeds, "smaller-frame", make(small));
  return seeds;
}

Seeds webpSeeds() {
  Seeds seeds;
  const Bytes rgba = testenc::samplePixels(10, 7, 4);
  addWithCuts(seeds, "lossy", testenc::encodeWebp(rgba, 10, 7, false, false));
  addWithCuts(seeds, "lossy-alpha", testenc::encodeWebp(rgba, 10, 7, false, true));
  addWithCuts(seeds, "lossless", testenc::encodeWebp(rgba, 10, 7, true, false));
  addWithCuts(seeds, "lossless-alpha", testenc::encodeWebp(rgba, 10, 7, true, true));
  addWithCuts(seeds, "animated", testenc::encodeAnimatedWebp(rgba, 10, 7, 3));
  return seeds;
}

Seeds exifSeeds() {
  Seeds seeds;
  // Exif defines orientations 1 to 8; each is written in both byte orders.
  for (int o = 1; o <= 8; ++o) {
    seeds.emplace_back("orientation" + std::to_string(o) + "-le", testenc::exifBlock(o, false));
    seeds.emplace_back("orientation" + std::to_string(o) + "-be", testenc::exifBlock(o, true));
  }
  return seeds;
}

}  // namespace

// Seed names are unique only within a list: GIF and WebP both have "animated".
std::vector<Seeds> foreignSeeds() { return {jpegSeeds(), gifSeeds(), webpSeeds(), exifSeeds()}; }

}  // namespace pixelvane
