// Helpers for the tests that load pictures: loading from bytes the ways a
// file can arrive, and describing expected pictures.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "load_inspection.h"
#include "load_picture.h"
#include "sample_bitmap.h"
#include "unseekable_stream.h"

namespace pixelvane {

// Lets GoogleTest print pixels in failure messages.
inline void PrintTo(const Pixel& p, std::ostream* os) {
  *os << "{R" << int{p.red} << " G" << int{p.green} << " B" << int{p.blue} << " A" << int{p.alpha}
      << "}";
}

// Lets GoogleTest print load results by name.
inline void PrintTo(LoadCode code, std::ostream* os) { *os << loadCodeName(code); }

// And a reader's own codes, with the number of the reader's cause.
template <typename Cause>
void PrintTo(const ReaderCode<Cause>& code, std::ostream* os) {
  *os << loadCodeName(code.code) << " (the reader's cause "
      << int{static_cast<std::uint8_t>(code.cause)} << ")";
}

namespace load_test {

using Rows = std::vector<std::vector<Pixel>>;  // rows top-down
using Entry = std::array<std::uint8_t, 4>;     // stored palette entry: b, g, r, fourth

inline Pixel rgba(int r, int g, int b, int a) {
  return Pixel{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
               static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(a)};
}

inline const Pixel kWhite = rgba(255, 255, 255, 0);

inline Pixel fromEntry(const Entry& e) { return Pixel{e[2], e[1], e[0], e[3]}; }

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

using testbmp::sampleColour;
using testbmp::sampleIndices;
using testbmp::samplePalette;
using testbmp::samplePicture;

inline Rows pictureOf(const Picture& picture) {
  Rows rows(static_cast<std::size_t>(picture.height()));
  for (int j = 0; j < picture.height(); ++j) {
    for (int i = 0; i < picture.width(); ++i)
      rows[static_cast<std::size_t>(j)].push_back(pixelOf(picture, i, j));
  }
  return rows;
}

// The same picture read a row at a time through row().
inline Rows rowsOf(const Picture& picture) {
  Rows rows;
  for (int j = 0; j < picture.height(); ++j) {
    const auto row = picture.row(j);
    rows.emplace_back(row.begin(), row.end());
  }
  return rows;
}

inline Rows blankPicture(std::size_t width, std::size_t height) {
  return Rows(height, std::vector<Pixel>(width, kWhite));
}

// The 5 x 4 sample file at a depth, and the picture it holds.
struct Sample {
  std::vector<std::uint8_t> file;
  std::size_t pixelOffset = 0;
  std::size_t rowBytes = 0;
  Rows picture;
};

inline Sample sampleFile(std::uint16_t bitCount, std::uint32_t compression = 0,
                         std::uint32_t infoSize = 40) {
  testbmp::BmpLayout plan = testbmp::sampleLayout(bitCount, compression);
  plan.infoSize = infoSize;
  const auto w = static_cast<std::size_t>(plan.width);
  const auto h = static_cast<std::size_t>(plan.height);
  Sample s;
  s.picture.resize(h);
  const auto indices = sampleIndices(w, h, bitCount <= 8 ? bitCount : 8);
  const auto colours = samplePicture(w, h);
  for (std::size_t y = 0; y < h; ++y) {
    for (std::size_t x = 0; x < w; ++x) {
      s.picture[y].push_back(bitCount <= 8 ? fromEntry(plan.palette[indices[y][x]])
                                           : expectedAt(colours[y][x], bitCount));
    }
  }
  s.file = testbmp::build(plan);
  s.rowBytes = testbmp::rowBytes(plan.width, bitCount);
  s.pixelOffset = s.file.size() - plan.pixelData.size();
  return s;
}

inline LoadResult loadBytes(const std::vector<std::uint8_t>& bytes,
                            const LoadOptions& options = {}) {
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  return loadPicture(in, options);
}

// Checks that `text`, a load's reason, is one non-empty line of text without
// a line break, which the front ends end themselves.
inline ::testing::AssertionResult isOneLine(const std::string& text) {
  if (!text.empty() && text.find('\n') == std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected one line of reason, got \"" << text << "\"";
}

// Checks a refusal: its code and format, its reason (all of it, or its start
// when `reason` ends in "..."), one line of it, and the start-up picture.
inline void expectRefusal(const LoadResult& loaded, LoadCode code, PictureFormat format,
                          const std::string& reason, const std::string& name) {
  EXPECT_EQ(loaded.code, code) << name << ": " << loaded.reason;
  EXPECT_EQ(loaded.format, format) << name;
  if (reason.ends_with("...")) {
    EXPECT_EQ(loaded.reason.rfind(reason.substr(0, reason.size() - 3), 0), 0U)
        << name << ": " << loaded.reason;
  } else {
    EXPECT_EQ(loaded.reason, reason) << name;
  }
  EXPECT_TRUE(isOneLine(loaded.reason)) << name;
  EXPECT_EQ(loaded.picture.width(), 1) << name;
  EXPECT_EQ(loaded.picture.height(), 1) << name;
  EXPECT_EQ(pixelOf(loaded.picture, 0, 0), Pixel{}) << name;
  EXPECT_EQ(loaded.frames, 1U) << name;
}

// A file path unique to the running test, removed at the end of the scope.
class ScratchFile {
 public:
  explicit ScratchFile(const std::string& suffix = ".bmp") {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name =
        std::string("pixelvane-load-") + info->test_suite_name() + "-" + info->name() + suffix;
    std::replace_if(
        name.begin(), name.end(), [](char c) { return c == '/' || c == '\\'; }, '_');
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

// The ways a file's bytes reach the reader: an in-memory stream, a stream
// that cannot seek (like a pipe) and a file on the disk.
enum class Feed { MemoryStream, UnseekableStream, File };

inline constexpr Feed kFeeds[] = {Feed::MemoryStream, Feed::UnseekableStream, Feed::File};

inline std::string nameOf(Feed feed) {
  switch (feed) {
    case Feed::MemoryStream:
      return "MemoryStream";
    case Feed::UnseekableStream:
      return "UnseekableStream";
    case Feed::File:
      return "File";
  }
  return "UnknownFeed";
}

inline void PrintTo(Feed feed, std::ostream* os) { *os << nameOf(feed); }

// Loads `bytes` the given way.
inline LoadResult loadVia(Feed feed, const std::vector<std::uint8_t>& bytes,
                          const LoadOptions& options = {}) {
  if (feed == Feed::MemoryStream) return loadBytes(bytes, options);
  if (feed == Feed::UnseekableStream) {
    UnseekableBuffer buffer(bytes);
    std::istream in(&buffer);
    return loadPicture(in, options);
  }
  ScratchFile file;
  testbmp::writeFile(file.path(), bytes);
  return loadPictureFile(file.path(), options);
}

}  // namespace load_test

}  // namespace pixelvane
