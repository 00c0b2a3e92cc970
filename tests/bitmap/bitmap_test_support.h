// Shared helpers for the bitmap reader's tests: loading from bytes, capturing
// diagnostics, and describing expected pictures.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "bitmap.h"
#include "bmp_builder.h"

// Lets GoogleTest print pixels in failure messages.
inline void PrintTo(const Pixel& p, std::ostream* os) {
  *os << "{R" << int{p.Red} << " G" << int{p.Green} << " B" << int{p.Blue} << " A"
      << int{p.Alpha} << "}";
}

// Lets GoogleTest print load results by name.
inline void PrintTo(BitmapResult result, std::ostream* os) { *os << bitmapResultName(result); }

namespace bitmap_test {

using Picture = std::vector<std::vector<Pixel>>;  // rows top-down
using Entry = std::array<std::uint8_t, 4>;        // stored palette entry: b, g, r, fourth

inline Pixel rgba(int r, int g, int b, int a) {
  return Pixel{static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(g),
               static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(a)};
}

inline const Pixel kWhite = rgba(255, 255, 255, 0);

inline Pixel fromEntry(const Entry& e) { return Pixel{e[0], e[1], e[2], e[3]}; }

// What the reader should make of a colour stored at a direct-colour depth.
inline Pixel expectedAt(const testbmp::Rgba& c, std::uint16_t bitCount) {
  switch (bitCount) {
    case 16:
      return rgba(c.r & 0xF8, c.g & 0xF8, c.b & 0xF8, 0);
    case 24:
      return rgba(c.r, c.g, c.b, 0);
    default:
      return rgba(c.r, c.g, c.b, c.a);
  }
}

// A deterministic, varied colour for column x, row y.
inline testbmp::Rgba sampleColour(std::size_t x, std::size_t y) {
  return {static_cast<std::uint8_t>(x * 37 + y * 101 + 13),
          static_cast<std::uint8_t>(x * 59 + y * 7 + 200),
          static_cast<std::uint8_t>(x * 11 + y * 83 + 91),
          static_cast<std::uint8_t>(x * 17 + y * 29 + 5)};
}

inline std::vector<std::vector<testbmp::Rgba>> samplePicture(std::size_t width,
                                                             std::size_t height) {
  std::vector<std::vector<testbmp::Rgba>> rows(height);
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) rows[y].push_back(sampleColour(x, y));
  }
  return rows;
}

// Indices that use every value of the depth, in a scattered order.
inline std::vector<std::vector<std::uint8_t>> sampleIndices(std::size_t width, std::size_t height,
                                                            std::uint16_t bitCount) {
  const unsigned limit = 1u << bitCount;
  std::vector<std::vector<std::uint8_t>> rows(height);
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      rows[y].push_back(static_cast<std::uint8_t>((x * 7 + y * 3 + x * y) % limit));
    }
  }
  return rows;
}

// A full table whose entries differ in every byte, the fourth included.
inline std::vector<Entry> samplePalette(std::size_t entries) {
  std::vector<Entry> palette;
  for (std::size_t n = 0; n < entries; ++n) {
    palette.push_back({static_cast<std::uint8_t>(n * 3 + 1), static_cast<std::uint8_t>(n * 5 + 2),
                       static_cast<std::uint8_t>(n * 7 + 3), static_cast<std::uint8_t>(n * 11 + 4)});
  }
  return palette;
}

inline Picture pictureOf(const Bitmap& bmp) {
  Picture picture(static_cast<std::size_t>(bmp.height()));
  for (int j = 0; j < bmp.height(); ++j) {
    for (int i = 0; i < bmp.width(); ++i) picture[static_cast<std::size_t>(j)].push_back(bmp.pixel(i, j));
  }
  return picture;
}

// The same picture read a row at a time through row().
inline Picture rowsOf(const Bitmap& bmp) {
  Picture picture;
  for (int j = 0; j < bmp.height(); ++j) {
    const auto row = bmp.row(j);
    picture.emplace_back(row.begin(), row.end());
  }
  return picture;
}

inline Picture blankPicture(std::size_t width, std::size_t height) {
  return Picture(height, std::vector<Pixel>(width, kWhite));
}

struct LoadResult {
  bool ok = false;
  std::string diagnostics;
};

inline LoadResult loadBytes(Bitmap& bmp, const std::vector<std::uint8_t>& bytes) {
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::ostringstream diagnostics;
  LoadResult result;
  result.ok = bmp.readFromStream(in, diagnostics);
  result.diagnostics = diagnostics.str();
  return result;
}

// A load's result code and what it printed.
struct Loaded {
  BitmapResult result = BitmapResult::Complete;
  std::string diagnostics;
};

inline Loaded load(Bitmap& bmp, const std::vector<std::uint8_t>& bytes,
                   const BitmapLoadOptions& options = {}) {
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::ostringstream diagnostics;
  Loaded result;
  result.result = bmp.load(in, diagnostics, options);
  result.diagnostics = diagnostics.str();
  return result;
}

// Checks that `text` is exactly one non-empty line ending with '\n'.
inline ::testing::AssertionResult isOneLine(const std::string& text) {
  const auto breaks = std::count(text.begin(), text.end(), '\n');
  if (breaks == 1 && text.size() > 1 && text.back() == '\n') {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "expected one diagnostic line, got \"" << text << "\"";
}

// Turns diagnostics off for one scope and restores the previous setting.
class WarningsOff {
 public:
  WarningsOff() : saved_(bitmapWarnings) { bitmapWarnings = false; }
  ~WarningsOff() { bitmapWarnings = saved_; }
  WarningsOff(const WarningsOff&) = delete;
  WarningsOff& operator=(const WarningsOff&) = delete;

 private:
  bool saved_;
};

// A read-only stream buffer over bytes that cannot seek, like a pipe.
class UnseekableBuffer : public std::streambuf {
 public:
  explicit UnseekableBuffer(std::vector<std::uint8_t> bytes)
      : bytes_(bytes.begin(), bytes.end()) {
    setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
  }

 private:
  std::vector<char> bytes_;
};

// A file path unique to the running test, removed at the end of the scope.
class ScratchFile {
 public:
  explicit ScratchFile(const std::string& suffix = ".bmp") {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("pixelvane-bitmap-") + info->test_suite_name() + "-" +
                       info->name() + suffix;
    std::replace_if(name.begin(), name.end(), [](char c) { return c == '/' || c == '\\'; }, '_');
    path_ = std::filesystem::temp_directory_path() / name;
  }
  ~ScratchFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace bitmap_test
