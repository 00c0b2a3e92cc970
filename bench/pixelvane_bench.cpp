// Google Benchmark cases for the two halves of a conversion: decoding a
// bitmap file, and writing its image script together with the console's
// progress fields; and, on its own, the scan that chooses the data line's
// form, which the writing includes. Every depth the reader accepts, at 256,
// 1024 and 4096 pixels square. Pictures are random noise, made here in memory.
#include <benchmark/benchmark.h>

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

// Everything the converter does after loading: the alpha scan, the script
// through a 1 MiB buffer (to a drain that drops it) and the progress fields
// through the console (to a device that drops them).
void writeScript(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const auto bits = static_cast<unsigned>(state.range(1));
  const std::vector<char>& file = cachedFile(side, bits);
  Bitmap picture;
  {
    MemoryBuffer buffer(file);
    std::istream in(&buffer);
    if (!picture.readFromStream(in, std::cerr)) state.SkipWithError("picture did not load");
  }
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
  Bitmap picture;
  {
    MemoryBuffer buffer(file);
    std::istream in(&buffer);
    if (!picture.readFromStream(in, std::cerr)) state.SkipWithError("picture did not load");
  }
  for (auto _ : state) benchmark::DoNotOptimize(scanPicture(picture));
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

BENCHMARK_MAIN();
