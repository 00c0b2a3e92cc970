// Helpers for the tests of the script reader: scripts read from text as a
// file or a pipe gives them, and scripts written by the program's writer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>

#include "forward_reader.h"
#include "picture_loading.h"
#include "script_reader.h"
#include "script_writer.h"
#include "unseekable_stream.h"

namespace pixelvane::script_test {

// Reads `text` with the script reader; through a pipe-like stream that hands
// over a few bytes at a time when `piped`.
inline LoadResult readScriptText(const std::string& text, const LoadOptions& options = {},
                                 bool piped = false) {
  if (piped) {
    UnseekableBuffer buffer(text);
    std::istream in(&buffer);
    ForwardReader source(in);
    return readImageScript(source, options);
  }
  std::istringstream in(text);
  ForwardReader source(in);
  return readImageScript(source, options);
}

class NoProgress final : public PassProgress {
 public:
  void startRow(int, int, std::size_t) override {}
};

// The script of `picture` as the writer makes it.
inline std::string writtenScript(const Picture& picture, std::string_view lineBreak = "\n",
                                 const BlockLimits& limits = kGameBlockLimits) {
  std::string text;
  BufferedWriter writer(
      [&text](const char* data, std::size_t size) {
        text.append(data, size);
        return true;
      },
      std::size_t{1} << 16);
  NoProgress progress;
  writeImageScript(picture, writer, progress, lineBreak, limits);
  writer.flush();
  return text;
}

// A width x height picture of values from `seed`; every Alpha 0 unless
// `alpha`.
inline Picture noisePicture(int width, int height, unsigned seed, bool alpha) {
  Picture picture = *Picture::unfilled(width, height);
  std::mt19937 random(seed);
  for (Pixel& p : picture.pixels()) {
    const auto bits = static_cast<std::uint32_t>(random());
    p = Pixel{static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
              static_cast<std::uint8_t>(bits >> 16),
              alpha ? static_cast<std::uint8_t>(bits >> 24) : std::uint8_t{0}};
  }
  return picture;
}

inline void expectSamePixels(const Picture& actual, const Picture& expected) {
  ASSERT_EQ(actual.width(), expected.width());
  ASSERT_EQ(actual.height(), expected.height());
  for (int y = 0; y < expected.height(); ++y) {
    for (int x = 0; x < expected.width(); ++x) {
      ASSERT_EQ(actual.pixel(x, y), expected.pixel(x, y)) << "at " << x << ", " << y;
    }
  }
}

}  // namespace pixelvane::script_test
