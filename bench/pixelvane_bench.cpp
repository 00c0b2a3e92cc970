// Google Benchmark cases for the two halves of a conversion: decoding a
// bitmap file, and writing its image script together with the console's
// progress fields; and, on their own, the scan that chooses the data line's
// form, which the writing includes, and the count of blocks that a few
// pictures' forms need as well. Every uncompressed depth at 256, 1024
// and 4096 pixels square, and RLE8 and 32-bit bit fields at 1024 and 4096.
// Pictures are random noise, made here in memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <map>
#include <random>
#include <streambuf>
#include <string_view>
#include <utility>
#include <vector>

#include "bitmap.h"
#include "buffered_writer.h"
#include "console.h"
#include "conversion_pass.h"
#include "image_script.h"
#include "script_writer.h"

namespace pixelvane {
namespace {

void putU16(std::vector<char>& out, unsigned value) {
  for (int i = 0; i < 2; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}
void putU32(std::vector<char>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

// An uncompressed bitmap file of random pixels (and, up to 8 bits, a random
// full palette) of `side` x `side` pixels.
std::vector<char> noiseFile(int side, unsigned bits) {
  const std::uint32_t entries = bits <= 8 ? (1u << bits) : 0;
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(side) * bits + 31) / 32 * 4;
  const std::uint32_t offBits = 54 + entries * 4;
  const std::uint32_t dataBytes = rowBytes * static_cast<std::uint32_t>(side);
  std::vector<char> file;
  file.reserve(offBits + dataBytes);
  file.push_back('B');
  file.push_back('M');
  putU32(file, offBits + dataBytes);
  putU32(file, 0);
  putU32(file, offBits);
  putU32(file, 40);
  putU32(file, static_cast<std::uint32_t>(side));
  putU32(file, static_cast<std::uint32_t>(side));
  putU16(file, 1);
  putU16(file, bits);
  putU32(file, 0);
  putU32(file, dataBytes);
  putU32(file, 2835);
  putU32(file, 2835);
  putU32(file, entries);
  putU32(file, 0);
  std::mt19937 random(bits * 7919u + static_cast<unsigned>(side));
  for (std::uint32_t n = 0; n < entries * 4 + dataBytes; ++n) {
    file.push_back(static_cast<char>(random() & 0xFFu));
  }
  return file;
}

// The two headers of a file of `side` x `side` pixels; `extra` bytes of
// masks or palette follow the info header of `infoSize` bytes.
std::vector<char> headers(int side, unsigned bits, std::uint32_t compression,
                          std::uint32_t infoSize, std::uint32_t extra, std::uint32_t dataBytes) {
  const std::uint32_t offBits = 14 + infoSize + extra;
  std::vector<char> file;
  file.reserve(offBits + dataBytes);
  file.push_back('B');
  file.push_back('M');
  putU32(file, offBits + dataBytes);
  putU32(file, 0);
  putU32(file, offBits);
  putU32(file, infoSize);
  putU32(file, static_cast<std::uint32_t>(side));
  putU32(file, static_cast<std::uint32_t>(side));
  putU16(file, 1);
  putU16(file, bits);
  putU32(file, compression);
  putU32(file, dataBytes);
  putU32(file, 2835);
  putU32(file, 2835);
  putU32(file, bits <= 8 ? extra / 4 : 0);
  putU32(file, 0);
  file.resize(14 + infoSize, 0);
  return file;
}

// A 32-bit bit-field file of random pixels with a 56-byte header holding
// the red, green, blue and alpha masks.
std::vector<char> bitFieldsFile(int side, const std::uint32_t (&masks)[4]) {
  const auto pixels = static_cast<std::uint32_t>(side) * static_cast<std::uint32_t>(side);
  const std::uint32_t dataBytes = pixels * 4;
  std::vector<char> file = headers(side, 32, 3, 56, 0, dataBytes);
  for (int n = 0; n < 4; ++n) {
    for (int i = 0; i < 4; ++i) {
      const auto at =
          std::size_t{54} + 4 * static_cast<std::size_t>(n) + static_cast<std::size_t>(i);
      file[at] = static_cast<char>((masks[n] >> (8 * i)) & 0xFFu);
    }
  }
  std::mt19937 random(static_cast<unsigned>(side) * 31u + masks[0]);
  for (std::uint32_t n = 0; n < dataBytes; ++n) file.push_back(static_cast<char>(random() & 0xFFu));
  return file;
}

// An RLE8 file of `side` x `side` pixels with a random full palette: each row
// is runs of 1 to 32 pixels of one index mixed with absolute runs of 3 to 32
// random indices, as an encoder writes a picture with flat areas and detail.
std::vector<char> rle8File(int side) {
  std::mt19937 random(static_cast<std::mt19937::result_type>(side) * 17u);
  std::vector<char> codes;
  for (int y = 0; y < side; ++y) {
    int x = 0;
    while (x < side) {
      const int left = side - x;
      if (random() % 2 == 0 || left < 3) {
        const int count = std::min(left, static_cast<int>(random() % 32) + 1);
        codes.push_back(static_cast<char>(count));
        codes.push_back(static_cast<char>(random() & 0xFFu));
        x += count;
      } else {
        const int count = std::min(left, static_cast<int>(random() % 30) + 3);
        codes.push_back(0);
        codes.push_back(static_cast<char>(count));
        for (int k = 0; k < count; ++k) codes.push_back(static_cast<char>(random() & 0xFFu));
        if (count % 2 != 0) codes.push_back(0);
        x += count;
      }
    }
    codes.push_back(0);
    codes.push_back(0);  // end of line
  }
  codes.push_back(0);
  codes.push_back(1);  // end of bitmap
  std::vector<char> file =
      headers(side, 8, 1, 40, 256 * 4, static_cast<std::uint32_t>(codes.size()));
  for (int n = 0; n < 256 * 4; ++n) file.push_back(static_cast<char>(random() & 0xFFu));
  file.insert(file.end(), codes.begin(), codes.end());
  return file;
}

// The encoded kinds of file the decodeEncoded cases read.
enum Encoded : int { kRle8 = 0, kByteMasks = 1, kTenTenTenTwo = 2 };

const std::vector<char>& cachedEncoded(int side, int kind) {
  static std::map<std::pair<int, int>, std::vector<char>> files;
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
const std::vector<char>& cachedFile(int side, unsigned bits) {
  static std::map<std::pair<int, unsigned>, std::vector<char>> files;
  auto [at, added] = files.try_emplace({side, bits});
  if (added) at->second = noiseFile(side, bits);
  return at->second;
}

// Reads straight from memory, so that decoding is timed without the disk.
class MemoryBuffer : public std::streambuf {
 public:
  explicit MemoryBuffer(const std::vector<char>& bytes) {
    char* begin = const_cast<char*>(bytes.data());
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
  const std::vector<char>& file = cachedFile(side, bits);
  Bitmap picture;
  for (auto _ : state) {
    MemoryBuffer buffer(file);
    std::istream in(&buffer);
    benchmark::DoNotOptimize(picture.readFromStream(in, std::cerr));
  }
  const auto pixels = static_cast<std::int64_t>(side) * side;
  state.SetItemsProcessed(state.iterations() * pixels);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}

// Decoding of RLE8 (kind 0) and of 32-bit bit fields with the usual byte
// masks (kind 1) and with 10-10-10-2 masks (kind 2).
void decodeEncoded(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const std::vector<char>& file = cachedEncoded(side, static_cast<int>(state.range(1)));
  Bitmap picture;
  for (auto _ : state) {
    MemoryBuffer buffer(file);
    std::istream in(&buffer);
    if (picture.load(in, std::cerr) != BitmapResult::Complete) {
      state.SkipWithError("picture did not load whole");
      break;
    }
  }
  const auto pixels = static_cast<std::int64_t>(side) * side;
  state.SetItemsProcessed(state.iterations() * pixels);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}

// The picture of a cached file, decoded once before a case's timed loop.
Bitmap loadedPicture(benchmark::State& state, const std::vector<char>& file) {
  Bitmap picture;
  MemoryBuffer buffer(file);
  std::istream in(&buffer);
  if (!picture.readFromStream(in, std::cerr)) state.SkipWithError("picture did not load");
  return picture;
}

// Everything the converter does after loading: the alpha scan, the script
// through a 1 MiB buffer (to a drain that drops it) and the progress fields
// through the console (to a device that drops them).
void writeScript(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const auto bits = static_cast<unsigned>(state.range(1));
  const std::vector<char>& file = cachedFile(side, bits);
  const Bitmap picture = loadedPicture(state, file);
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
    writeImageScript(picture, script, progress);
    script.flush();
    console.flush();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(side) * side);
  state.SetBytesProcessed(scriptBytes);
}

// The scan before the script: the alpha switch and the groups' length,
// which chooses the data line's form.
void scanScript(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const auto bits = static_cast<unsigned>(state.range(1));
  const std::vector<char>& file = cachedFile(side, bits);
  const Bitmap picture = loadedPicture(state, file);
  for (auto _ : state) benchmark::DoNotOptimize(scanPicture(picture));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(side) * side);
}

// The count of a concat line's blocks, which the form needs only when the
// groups' length leaves the nesting open: its cost where it is needed.
void countBlocks(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const auto bits = static_cast<unsigned>(state.range(1));
  const std::vector<char>& file = cachedFile(side, bits);
  const Bitmap picture = loadedPicture(state, file);
  for (auto _ : state) benchmark::DoNotOptimize(countConcatBlocks(picture, kConcatBlockLimit));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(side) * side);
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
BENCHMARK(scanScript)->Apply(allCases);
BENCHMARK(countBlocks)->Apply(allCases);
BENCHMARK(decodeEncoded)
    ->ArgNames({"side", "kind"})
    ->ArgsProduct({{1024, 4096}, {kRle8, kByteMasks, kTenTenTenTwo}})
    ->Unit(benchmark::kMillisecond);

}  // namespace pixelvane

BENCHMARK_MAIN();
