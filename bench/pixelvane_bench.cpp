// Google Benchmark cases for the two halves of a conversion: decoding a
// bitmap file, and writing its image script together with the console's
// progress fields; and, on their own, the scan that chooses the data line's
// form, which the writing includes, and the count of blocks that a few
// pictures' forms need as well. Every uncompressed depth at 256, 1024
// and 4096 pixels square, and RLE8 and 32-bit bit fields at 1024 and 4096.
// Scaling 4096 x 4096 down to 256 x 256 with each filter, to hold against
// the decoding of the same picture. Scripts of 24- and 32-bit noise read
// back, to hold against their writing.
// Pictures are random noise, made in memory with the tests' bitmap builder.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bmp_builder.h"
#include "buffered_writer.h"
#include "console.h"
#include "conversion_pass.h"
#include "image_script.h"
#include "line_break.h"
#include "load_picture.h"
#include "picture_size.h"
#include "progress_field.h"
#include "scale_picture.h"
#include "script_writer.h"

namespace pixelvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// `count` random bytes.
Bytes noise(std::mt19937& random, std::size_t count) {
  Bytes bytes(count);
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random() & 0xFFu);
  return bytes;
}

// A full palette of random entries at `bits` bits.
std::vector<std::array<std::uint8_t, 4>> noisePalette(std::mt19937& random, unsigned bits) {
  std::vector<std::array<std::uint8_t, 4>> palette(std::size_t{1} << bits);
  for (auto& entry : palette) {
    for (std::uint8_t& byte : entry) byte = static_cast<std::uint8_t>(random() & 0xFFu);
  }
  return palette;
}

// An uncompressed bitmap file of random pixels (and, up to 8 bits, a random
// full palette) of `side` x `side` pixels.
Bytes noiseFile(int side, unsigned bits) {
  std::mt19937 random(bits * 7919u + static_cast<unsigned>(side));
  testbmp::BmpLayout plan;
  plan.width = side;
  plan.height = side;
  plan.bitCount = static_cast<std::uint16_t>(bits);
  if (bits <= 8) plan.palette = noisePalette(random, bits);
  plan.pixelData =
      noise(random, testbmp::rowBytes(side, plan.bitCount) * static_cast<std::size_t>(side));
  return testbmp::build(plan);
}

// A 32-bit bit-field file of random pixels with a 56-byte header holding
// the red, green, blue and alpha masks.
Bytes bitFieldsFile(int side, const std::uint32_t (&masks)[4]) {
  std::mt19937 random(static_cast<unsigned>(side) * 31u + masks[0]);
  testbmp::BmpLayout plan;
  plan.width = side;
  plan.height = side;
  plan.bitCount = 32;
  plan.compression = 3;
  plan.infoSize = 56;
  plan.masks = {masks[0], masks[1], masks[2]};
  plan.alphaMask = masks[3];
  plan.pixelData = noise(
      random, std::size_t{4} * static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
  return testbmp::build(plan);
}

// An RLE8 file of `side` x `side` pixels with a random full palette: each row
// is runs of 1 to 32 pixels of one index mixed with absolute runs of 3 to 32
// random indices, as an encoder writes a picture with flat areas and detail.
Bytes rle8File(int side) {
  std::mt19937 random(static_cast<std::mt19937::result_type>(side) * 17u);
  Bytes codes;
  const auto put = [&codes](unsigned value) { codes.push_back(static_cast<std::uint8_t>(value)); };
  for (int y = 0; y < side; ++y) {
    int x = 0;
    while (x < side) {
      const int left = side - x;
      if (random() % 2 == 0 || left < 3) {
        const int count = std::min(left, static_cast<int>(random() % 32) + 1);
        put(static_cast<unsigned>(count));
        put(random() & 0xFFu);
        x += count;
      } else {
        const int count = std::min(left, static_cast<int>(random() % 30) + 3);
        put(0);
        put(static_cast<unsigned>(count));
        for (int k = 0; k < count; ++k) put(random() & 0xFFu);
        if (count % 2 != 0) put(0);
        x += count;
      }
    }
    put(0);
    put(0);  // end of line
  }
  put(0);
  put(1);  // end of bitmap
  testbmp::BmpLayout plan;
  plan.width = side;
  plan.height = side;
  plan.bitCount = 8;
  plan.compression = 1;
  plan.palette = noisePalette(random, 8);
  plan.pixelData = std::move(codes);
  return testbmp::build(plan);
}

// The encoded kinds of file the decodeEncoded cases read.
enum Encoded : int { kRle8 = 0, kByteMasks = 1, kTenTenTenTwo = 2 };

const Bytes& cachedEncoded(int side, int kind) {
  static std::map<std::pair<int, int>, Bytes> files;
  auto [at, added] = files.try_emplace({side, kind});
  if (!added) return at->second;
  constexpr std::uint32_t kByte[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
  constexpr std::uint32_t kTen[4] = {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000};
  switch (kind) {
    case kRle8:
      at->second = rle8File(side);
      break;
    case kByteMasks:
      at->second = bitFieldsFile(side, kByte);
      break;
    default:
      at->second = bitFieldsFile(side, kTen);
      break;
  }
  return at->second;
}

// Made once per size and depth, shared by every case that needs it.
const Bytes& cachedFile(int side, unsigned bits) {
  static std::map<std::pair<int, unsigned>, Bytes> files;
  auto [at, added] = files.try_emplace({side, bits});
  if (added) at->second = noiseFile(side, bits);
  return at->second;
}

// Reads straight from memory, so that decoding is timed without the disk.
class MemoryBuffer : public std::streambuf {
 public:
  explicit MemoryBuffer(const Bytes& bytes) {
    char* begin = reinterpret_cast<char*>(const_cast<std::uint8_t*>(bytes.data()));
    setg(begin, begin, begin + bytes.size());
  }
};

class NullDevice final : public ConsoleDevice {
 public:
  void writeText(std::string_view bytes) override { benchmark::DoNotOptimize(bytes.data()); }
  void setAttribute(std::uint16_t) override {}
};

void decode(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const auto bits = static_cast<unsigned>(state.range(1));
  const Bytes& file = cachedFile(side, bits);
  for (auto _ : state) {
    MemoryBuffer buffer(file);
    std::istream in(&buffer);
    benchmark::DoNotOptimize(loadPicture(in));
  }
  const auto pixels = static_cast<std::int64_t>(side) * side;
  state.SetItemsProcessed(state.iterations() * pixels);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}

// Decoding of RLE8 (kind 0) and of 32-bit bit fields with the usual byte
// masks (kind 1) and with 10-10-10-2 masks (kind 2).
void decodeEncoded(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const Bytes& file = cachedEncoded(side, static_cast<int>(state.range(1)));
  for (auto _ : state) {
    MemoryBuffer buffer(file);
    std::istream in(&buffer);
    if (loadPicture(in).code != LoadCode::Complete) {
      state.SkipWithError("picture did not load whole");
      break;
    }
  }
  const auto pixels = static_cast<std::int64_t>(side) * side;
  state.SetItemsProcessed(state.iterations() * pixels);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}

// The picture of a cached file, decoded once before a case's timed loop.
Picture loadedPicture(benchmark::State& state, const Bytes& file) {
  MemoryBuffer buffer(file);
  std::istream in(&buffer);
  LoadResult loaded = loadPicture(in);
  if (!loaded.loaded()) state.SkipWithError("picture did not load");
  return std::move(loaded.picture);
}

// Everything the converter does after loading: the alpha scan, the script
// through a 1 MiB buffer (to a drain that drops it) and the progress fields
// through the console (to a device that drops them).
void writeScript(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const auto bits = static_cast<unsigned>(state.range(1));
  const Bytes& file = cachedFile(side, bits);
  const Picture picture = loadedPicture(state, file);
  NullDevice device;
  Console console(device);
  std::int64_t scriptBytes = 0;
  for (auto _ : state) {
    BufferedWriter script([&scriptBytes](const char* data, std::size_t size) {
      benchmark::DoNotOptimize(data);
      scriptBytes += static_cast<std::int64_t>(size);
      return true;
    });
    ConsoleProgressField progress(console);
    writeImageScript(picture, script, progress, hostLineBreak());
    if (!script.flush()) state.SkipWithError("the script's drain failed");
    console.flush();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(side) * side);
  state.SetBytesProcessed(scriptBytes);
}

// A script read back into its picture through the front door, from memory,
// against the writing of the same script above: the script of a noise
// picture at 24 bits (no alpha line) and 32 bits (the alpha line, alpha
// values of every size).
void readScript(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const auto bits = static_cast<unsigned>(state.range(1));
  const Picture picture = loadedPicture(state, cachedFile(side, bits));
  Bytes script;
  {
    BufferedWriter writer([&script](const char* data, std::size_t size) {
      script.insert(script.end(), data, data + size);
      return true;
    });
    NullDevice device;
    Console console(device);
    ConsoleProgressField progress(console);
    writeImageScript(picture, writer, progress, hostLineBreak());
    if (!writer.flush()) state.SkipWithError("the script's drain failed");
  }
  for (auto _ : state) {
    MemoryBuffer buffer(script);
    std::istream in(&buffer);
    if (loadPicture(in).code != LoadCode::Complete) {
      state.SkipWithError("script did not load whole");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(side) * side);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(script.size()));
}

// The scan before the script: the alpha switch and the groups' length,
// which chooses the data line's form.
void scanScript(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const auto bits = static_cast<unsigned>(state.range(1));
  const Bytes& file = cachedFile(side, bits);
  const Picture picture = loadedPicture(state, file);
  for (auto _ : state) benchmark::DoNotOptimize(scanPicture(picture));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(side) * side);
}

// The count of a concat line's blocks, which the form needs only when the
// groups' length leaves the nesting open: its cost where it is needed.
void countBlocks(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const auto bits = static_cast<unsigned>(state.range(1));
  const Bytes& file = cachedFile(side, bits);
  const Picture picture = loadedPicture(state, file);
  for (auto _ : state) benchmark::DoNotOptimize(countConcatBlocks(picture, kConcatBlockLimit));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(side) * side);
}

// A 4096 x 4096 picture scaled to 256 x 256: 24 bits is opaque, 32 bits of
// noise has alpha, so its colours are weighed by it. Filters 0, 1 and 2 are
// nearest, area and smooth.
void scaleDown(benchmark::State& state) {
  constexpr int kSide = 4096;
  const auto bits = static_cast<unsigned>(state.range(0));
  const auto filter = static_cast<ScaleFilter>(state.range(1));
  const Picture picture = loadedPicture(state, cachedFile(kSide, bits));
  for (auto _ : state) {
    if (!scalePicture(picture, {256, 256}, filter)) {
      state.SkipWithError("no memory to scale");
      break;
    }
  }
  state.SetLabel(std::string(scaleFilterName(filter)));
  state.SetItemsProcessed(state.iterations() * std::int64_t{kSide} * kSide);
}

// The shapes where a cubic that costs source side x output side would run
// for minutes: long thin pictures brought to a height of 3 (or 2^26 x 1 to
// 2^20 pixels wide), smooth against area. Noise, with a pixel in a hundred
// given alpha so that the colours are weighed.
void extremeShape(benchmark::State& state) {
  const auto width = static_cast<int>(state.range(0));
  const auto height = static_cast<int>(state.range(1));
  const auto filter = static_cast<ScaleFilter>(state.range(2));
  std::optional<Picture> picture = Picture::unfilled(width, height);
  if (!picture) {
    state.SkipWithError("no memory for the picture");
    return;
  }
  std::uint32_t noise = 1;
  for (Pixel& pixel : picture->pixels()) {
    noise = noise * 1664525U + 1013904223U;
    pixel = {static_cast<std::uint8_t>(noise >> 24), static_cast<std::uint8_t>(noise >> 16),
             static_cast<std::uint8_t>(noise >> 8), static_cast<std::uint8_t>(noise % 100 == 0)};
  }
  const PictureSize size =
      height > 3 ? fittedSize(width, height, {0, 3}) : PictureSize{1 << 20, height};
  for (auto _ : state) {
    if (!scalePicture(*picture, size, filter)) {
      state.SkipWithError("no memory to scale");
      break;
    }
  }
  state.SetLabel(std::string(scaleFilterName(filter)) + " to " + std::to_string(size.width) +
                 " x " + std::to_string(size.height));
  state.SetItemsProcessed(state.iterations() * std::int64_t{width} * height);
}

void allCases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"side", "bits"});
  for (const int side : {256, 1024, 4096}) {
    for (const int bits : {1, 4, 8, 16, 24, 32}) b->Args({side, bits});
  }
  b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(decode)->Apply(allCases);
BENCHMARK(writeScript)->Apply(allCases);
BENCHMARK(readScript)
    ->ArgNames({"side", "bits"})
    ->ArgsProduct({{256, 1024, 4096}, {24, 32}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(scanScript)->Apply(allCases);
BENCHMARK(countBlocks)->Apply(allCases);
BENCHMARK(scaleDown)
    ->ArgNames({"bits", "filter"})
    ->ArgsProduct({{24, 32},
                   {static_cast<int>(ScaleFilter::Nearest), static_cast<int>(ScaleFilter::Area),
                    static_cast<int>(ScaleFilter::Smooth)}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(extremeShape)
    ->ArgNames({"width", "height", "filter"})
    ->ArgsProduct({{8323083}, {6}, {1, 2}})
    ->ArgsProduct({{200000}, {6}, {1, 2}})
    ->ArgsProduct({{1 << 26}, {1}, {1, 2}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(decodeEncoded)
    ->ArgNames({"side", "kind"})
    ->ArgsProduct({{1024, 4096}, {kRle8, kByteMasks, kTenTenTenTwo}})
    ->Unit(benchmark::kMillisecond);

}  // namespace pixelvane

BENCHMARK_MAIN();
