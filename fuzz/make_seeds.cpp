// Writes the seed corpora of the fuzz targets: small bitmaps of every depth,
// valid ones and ones broken in the ways real files break (cut short, odd
// offsets, short palettes, unusual header sizes, refused headers), and for
// the dialogue the same pictures behind a few typed sessions. Each bitmap
// seed ends with the byte that tells the reader's target how to feed it.
//
// PNG files of every kind seed the PNG reader's target, and JPEG, GIF and
// WebP files and Exif blocks of every kind theirs; image scripts in every
// form of the data line, whole and broken, the script reader's.
//
// Usage: make_seeds <bitmap corpus folder> <dialogue corpus folder> <png corpus folder>
//                   <jpeg corpus folder> <gif corpus folder> <webp corpus folder>
//                   <exif corpus folder> <script corpus folder>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bmp_builder.h"
#include "credit_line.h"
#include "foreign_seeds.h"
#include "png_builder.h"
#include "sample_bitmap.h"

namespace pixelvane {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

struct Depth {
  std::uint16_t bits;
  std::uint32_t compression;
};

constexpr Depth kDepths[] = {{1, 0}, {4, 0}, {8, 0}, {16, 0}, {16, 3}, {24, 0}, {32, 0}};

testbmp::BmpLayout sampleLayout(const Depth& d, std::int32_t width, std::int32_t height) {
  return testbmp::sampleLayout(d.bits, d.compression, width, height);
}

// Run-length codes for a 6 x 4 picture that use every kind of code: runs,
// absolute runs of odd and even lengths, a delta, ends of line and of bitmap.
Bytes runLengthCodes(bool nibbles) {
  if (nibbles) {
    return {4, 0x12, 0, 3, 0x34, 0x50, 0, 0, 0, 2, 1, 1, 6, 0x12, 0, 0, 0, 4, 0x12, 0x34, 0, 1};
  }
  return {4, 3, 0, 3, 1, 2, 5, 0, 0, 0, 0, 2, 1, 1, 6, 3, 0, 0, 0, 4, 1, 2, 3, 4, 0, 1};
}

// The kinds of file added to the reader later: top-down rows at every
// depth, 2-bit palettes, RLE8 and RLE4, OS/2 headers, 32-bit bit fields.
std::vector<std::pair<std::string, Bytes>> newerKinds() {
  std::vector<std::pair<std::string, Bytes>> out;
  for (const Depth& d : kDepths) {
    testbmp::BmpLayout topDown = sampleLayout(d, 3, 2);
    topDown.height = -2;
    out.emplace_back(std::to_string(d.bits) + "-topdown-rows", testbmp::build(topDown));
  }
  out.emplace_back("2-5x4", testbmp::build(sampleLayout({2, 0}, 5, 4)));
  for (const std::uint16_t bits : {std::uint16_t{8}, std::uint16_t{4}}) {
    testbmp::BmpLayout rle = sampleLayout({bits, 0}, 6, 4);
    rle.compression = bits == 8 ? 1 : 2;
    rle.pixelData = runLengthCodes(bits == 4);
    const std::string tag = bits == 8 ? "rle8" : "rle4";
    out.emplace_back(tag, testbmp::build(rle));
    const Bytes whole = testbmp::build(rle);
    out.emplace_back(tag + "-cut", Bytes(whole.begin(), whole.end() - 7));
  }
  for (const Depth& d : {Depth{1, 0}, Depth{4, 0}, Depth{8, 0}, Depth{24, 0}}) {
    testbmp::BmpLayout core = sampleLayout(d, 5, 3);
    core.infoSize = 12;
    out.emplace_back(std::to_string(d.bits) + "-os2-core", testbmp::build(core));
  }
  for (const std::uint32_t size : {16u, 64u}) {
    testbmp::BmpLayout os2 = sampleLayout({8, 0}, 5, 3);
    os2.infoSize = size;
    out.emplace_back("8-os2-" + std::to_string(size), testbmp::build(os2));
  }
  const std::pair<const char*, std::array<std::uint32_t, 4>> masks[] = {
      {"bytes", {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}},
      {"bytes-no-alpha", {0x00FF0000, 0x0000FF00, 0x000000FF, 0}},
      {"10-10-10-2", {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000}},
      {"overlapping", {0x00FF0000, 0x00FFFF00, 0x000000FF, 0}},
  };
  for (const auto& [name, m] : masks) {
    testbmp::BmpLayout fields = sampleLayout({32, 0}, 3, 2);
    fields.compression = 3;
    fields.infoSize = 124;
    fields.masks = {m[0], m[1], m[2]};
    fields.alphaMask = m[3];
    out.emplace_back(std::string("32bf-") + name, testbmp::build(fields));
  }
  testbmp::BmpLayout alphaFields = sampleLayout({32, 0}, 3, 2);
  alphaFields.compression = 6;
  alphaFields.masks = {0x0000FF00, 0x00FF0000, 0xFF000000};
  alphaFields.alphaMask = 0x000000FF;
  out.emplace_back("32-alpha-bitfields", testbmp::build(alphaFields));
  return out;
}

std::vector<std::pair<std::string, Bytes>> pictures() {
  std::vector<std::pair<std::string, Bytes>> out;
  for (const Depth& d : kDepths) {
    const std::string tag = std::to_string(d.bits) + (d.compression == 3 ? "bf" : "");
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{5, 4}}) {
      out.emplace_back(tag + "-" + std::to_string(w) + "x" + std::to_string(h),
                       testbmp::build(sampleLayout(d, w, h)));
    }
    const Bytes whole = testbmp::build(sampleLayout(d, 5, 4));
    out.emplace_back(tag + "-cut-headers", Bytes(whole.begin(), whole.begin() + 30));
    out.emplace_back(tag + "-cut-rows", Bytes(whole.begin(), whole.end() - 5));

    testbmp::BmpLayout gap = sampleLayout(d, 3, 2);
    gap.offBits = 300;
    out.emplace_back(tag + "-gap", testbmp::build(gap));
    testbmp::BmpLayout early = sampleLayout(d, 3, 2);
    early.offBits = 20;
    out.emplace_back(tag + "-offbits-early", testbmp::build(early));
    testbmp::BmpLayout longInfo = sampleLayout(d, 3, 2);
    longInfo.infoSize = 124;
    out.emplace_back(tag + "-info124", testbmp::build(longInfo));
    Bytes zeroInfo = testbmp::build(sampleLayout(d, 3, 2));
    testbmp::setU32(zeroInfo, 14, 0);
    out.emplace_back(tag + "-info0", zeroInfo);
    Bytes topDown = testbmp::build(sampleLayout(d, 3, 2));
    testbmp::setU32(topDown, 22, static_cast<std::uint32_t>(-2));
    out.emplace_back(tag + "-topdown", topDown);
    Bytes huge = Bytes(whole.begin(), whole.begin() + 60);
    testbmp::setU32(huge, 18, 0x7FFFFFFF);
    testbmp::setU32(huge, 22, 0x7FFFFFFF);
    out.emplace_back(tag + "-huge", huge);
    if (d.bits <= 8) {
      testbmp::BmpLayout shortTable = sampleLayout(d, 3, 2);
      shortTable.palette.resize(shortTable.palette.size() / 2 + 1);
      out.emplace_back(tag + "-short-palette", testbmp::build(shortTable));
    }
  }
  Bytes rle = testbmp::build(sampleLayout({8, 0}, 3, 2));
  testbmp::setU32(rle, 30, 1);
  out.emplace_back("8-rle", rle);
  for (auto& [name, bytes] : newerKinds()) out.emplace_back(std::move(name), std::move(bytes));
  out.emplace_back("not-a-bitmap", Bytes{'M', 'B', 0, 0});
  out.emplace_back("empty", Bytes{});
  return out;
}

// PNG files of every colour type and bit depth, plain and interlaced, with
// each kind of tRNS chunk, and a few broken the ways files break.
std::vector<std::pair<std::string, Bytes>> pngs() {
  using testpng::Chunk;
  const std::pair<std::uint8_t, std::vector<std::uint8_t>> depths[] = {
      {0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
  std::vector<std::pair<std::string, Bytes>> out;
  for (const auto& [type, list] : depths) {
    for (const std::uint8_t depth : list) {
      const std::size_t channels = testpng::samplesPerPixel(type);
      const auto top = static_cast<std::uint16_t>((1U << depth) - 1);
      testpng::Samples samples(5, std::vector<std::vector<std::uint16_t>>(9));
      for (std::size_t y = 0; y < 5; ++y) {
        for (std::size_t x = 0; x < 9; ++x) {
          for (std::size_t c = 0; c < channels; ++c) {
            samples[y][x].push_back(static_cast<std::uint16_t>((x * 31 + y * 17 + c * 7) & top));
          }
        }
      }
      std::vector<Chunk> plain;
      std::vector<Chunk> keyed;
      if (type == 3) {
        plain.push_back({"PLTE", Bytes(std::size_t{3} << depth, 0x5A)});
        keyed = plain;
        keyed.push_back({"tRNS", Bytes(std::size_t{1} << (depth - 1), 0x80)});
      } else if (type == 0) {
        keyed.push_back({"tRNS", testpng::u16s({samples[0][0][0]})});
      } else if (type == 2) {
        keyed.push_back(
            {"tRNS", testpng::u16s({samples[0][0][0], samples[0][0][1], samples[0][0][2]})});
      }
      const std::string name = "png-type" + std::to_string(type) + "-" + std::to_string(depth);
      for (const bool interlace : {false, true}) {
        const std::string kind = name + (interlace ? "-adam7" : "");
        out.emplace_back(kind, testpng::encode(samples, depth, type, interlace, plain));
        if (!keyed.empty() && keyed.size() != plain.size()) {
          out.emplace_back(kind + "-trns", testpng::encode(samples, depth, type, interlace, keyed));
        }
      }
    }
  }
  const Bytes sample = out.front().second;
  out.emplace_back("png-cut-in-idat", Bytes(sample.begin(), sample.begin() + 50));
  out.emplace_back("png-no-iend", Bytes(sample.begin(), sample.end() - 12));
  Bytes badCrc = sample;
  badCrc[32] ^= 1;
  out.emplace_back("png-bad-ihdr-crc", badCrc);
  testpng::PngPlan text;
  text.raw = {0, 0x42, 0x42, 0x42};
  text.before = {{"gAMA", {0, 0, 0xB1, 0x8F}}, {"iCCP", {'p', 0, 0, 0x78, 0x01}},
                 {"tEXt", {'k', 0, 'v'}}, {"acTL", {0, 0, 0, 1, 0, 0, 0, 0}}};
  text.after = {{"zTXt", {'k', 0, 0, 0x78, 0x01}}};
  text.idatChunks = 3;
  out.emplace_back("png-ancillary-chunks", testpng::build(text));
  return out;
}

void save(const fs::path& path, const Bytes& bytes) { testbmp::writeFile(path, bytes); }

// Scripts as the writer makes them and as people might edit them: the three
// forms of the data line, LF and CR LF, other blanks; and broken ones.
std::vector<std::pair<std::string, std::string>> scripts() {
  const std::string credit = creditLine;
  return {
      {"plain", credit + "\nimgwidth = 2\nimgdata = [  255 0 0 0 255 255 255 0 ]"},
      {"alpha-crlf", credit + "\r\nimgwidth = 1\r\ndrawalpha = 1\r\nimgdata = [  1 2 3 4 5 6 7 8 ]"},
      {"concat", "imgwidth = 1\ndrawalpha = 1\nimgdata = (concat [  1 2 3 4 ] [  5 6 7 8 ])"},
      {"nested",
       "imgwidth = 2\ndrawalpha = 1\nimgdata = (concat (concat [  1 2 3 4 ] [  5 6 7 8 ]) "
       "(concat [  9 10 11 12 ] [  13 14 15 16 ]))"},
      {"blanks", "echo x\nimgwidth\t=\t3 \nimgdata=[\t0 0 0 0  9 9 9 9\t255 255 255 0]\n\n"},
      {"over-255", "imgwidth = 1\nimgdata = [  1 2 300 4 ]"},
      {"count", "imgwidth = 2\nimgdata = [  1 2 3 4 ]"},
      {"cut", "imgwidth = 1\nimgdata = (concat [  1 2 3 4 ] [  5 6"},
      {"unknown", "imgwidth = 1\nimgheight = 1\nimgdata = [  1 2 3 4 ]"},
  };
}

}  // namespace
}  // namespace pixelvane

int main(int argc, char** argv) {
  using namespace pixelvane;
  const std::vector<Seeds> foreign = foreignSeeds();
  if (argc < 4 || static_cast<std::size_t>(argc) > 5 + foreign.size()) {
    std::fprintf(stderr,
                 "usage: %s <bitmap corpus> <dialogue corpus> <png corpus> [<jpeg corpus> <gif "
                 "corpus> <webp corpus> <exif corpus> [<script corpus>]]\n",
                 argv[0]);
    return 2;
  }
  const fs::path bitmapDir = argv[1];
  const fs::path dialogueDir = argv[2];
  const fs::path pngDir = argv[3];
  fs::create_directories(bitmapDir);
  fs::create_directories(dialogueDir);
  fs::create_directories(pngDir);
  // The script corpus comes last, after every foreign one.
  const auto given = static_cast<std::size_t>(argc);
  if (given == 5 + foreign.size()) {
    const fs::path scriptDir = argv[given - 1];
    fs::create_directories(scriptDir);
    for (const auto& [name, text] : scripts()) {
      save(scriptDir / name, Bytes(text.begin(), text.end()));
    }
  }
  for (std::size_t set = 0; set + 4 < given && set < foreign.size(); ++set) {
    const fs::path dir = argv[set + 4];
    fs::create_directories(dir);
    for (const auto& [name, bytes] : foreign[set]) {
      save(dir / name, bytes);
      // The front door's target gets the pictures too, from a string stream;
      // the last set is the Exif blocks.
      if (set + 1 == foreign.size()) continue;
      Bytes fed = bytes;
      fed.push_back(0);
      save(fs::path(argv[1]) / (dir.filename().string() + "-" + name), fed);
    }
  }
  for (const auto& [name, bytes] : pngs()) save(pngDir / name, bytes);

  const std::string sessions[] = {
      "p\nout\n",                           // one conversion
      "p\n",                                // input ends at the second prompt
      "missing\np.bmp\nout.cfg\np\nout\n",  // a typo, then the same target twice
      "p\nout\r\np\nout\n",                 // CR LF, then the target replaced
      "p\nout.cfg\nout.cfg\n",              // loads the written script as a picture
      "p\n\n",                              // an empty output name
      "'p.bmp' \nout\n\"p\"\nout\n",        // names of a dropped file, both ways quoted
  };
  // The reader's target takes the last byte of an input as the way to feed
  // the rest to the reader: 0 a string stream, 1 a stream that cannot seek,
  // 2 a file. Every picture is a seed in each of the three ways.
  const std::pair<const char*, std::uint8_t> feeds[] = {
      {"string", 0}, {"unseekable", 1}, {"file", 2}};
  int n = 0;
  for (const auto& [name, bytes] : pictures()) {
    for (const auto& [feedName, feed] : feeds) {
      Bytes fed = bytes;
      fed.push_back(feed);
      save(bitmapDir / (name + "-" + feedName), fed);
    }
    const std::string& typed = sessions[static_cast<std::size_t>(n++) % std::size(sessions)];
    Bytes input(typed.begin(), typed.end());
    input.push_back(0);
    input.insert(input.end(), bytes.begin(), bytes.end());
    save(dialogueDir / name, input);
  }
  return 0;
}
