// Writes the seed corpora of the fuzz targets: small bitmaps of every depth,
// valid ones and ones broken in the ways real files break (cut short, odd
// offsets, short palettes, unusual header sizes, refused headers), and for
// the dialogue the same pictures behind a few typed sessions. Each bitmap
// seed ends with the byte that tells the reader's target how to feed it.
//
// Usage: make_seeds <bitmap corpus folder> <dialogue corpus folder>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bmp_builder.h"
#include "sample_bitmap.h"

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
  out.emplace_back("not-a-bitmap", Bytes{'M', 'B', 0, 0});
  out.emplace_back("empty", Bytes{});
  return out;
}

void save(const fs::path& path, const Bytes& bytes) { testbmp::writeFile(path, bytes); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <bitmap corpus> <dialogue corpus>\n", argv[0]);
    return 2;
  }
  const fs::path bitmapDir = argv[1];
  const fs::path dialogueDir = argv[2];
  fs::create_directories(bitmapDir);
  fs::create_directories(dialogueDir);

  const std::string sessions[] = {
      "p\nout\n",                          // one conversion
      "p\n",                               // input ends at the second prompt
      "missing\np.bmp\nout.cfg\np\nout\n",  // a typo, then the same target twice
      "p\nout\r\np\nout\n",                  // CR LF, then the target replaced
      "p\nout.cfg\nout.cfg\n",             // loads the written script as a picture
      "p\n\n",                             // an empty output name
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
