// Helpers for the tests of the script reader: pictures compared pixel by
// pixel and a file's text read at offsets, beside the shared ways to read
// and write scripts.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "forward_reader.h"
#include "image_script.h"
#include "noise_picture.h"
#include "picture_loading.h"
#include "script_text_reading.h"

namespace pixelvane::script_test {

inline void expectSamePixels(const Picture& actual, const Picture& expected) {
  ASSERT_EQ(actual.width(), expected.width());
  ASSERT_EQ(actual.height(), expected.height());
  for (int y = 0; y < expected.height(); ++y) {
    for (int x = 0; x < expected.width(); ++x) {
      ASSERT_EQ(pixelOf(actual, x, y), pixelOf(expected, x, y)) << "at " << x << ", " << y;
    }
  }
}

// A file in memory, read at offsets; `size` may say less than it holds, as
// for a file that has grown since it was opened.
class TextRanges final : public FileRanges {
 public:
  TextRanges(const std::string& text, std::uint64_t size) : text_(text), size_(size) {}
  std::uint64_t size() const override { return size_; }
  std::size_t readAt(std::uint64_t offset, std::uint8_t* dst, std::size_t count) const override {
    if (offset >= text_.size()) return 0;
    const std::size_t got = std::min<std::size_t>(count, text_.size() - offset);
    if (stallAt_ && count > kLook && offset <= *stallAt_ && *stallAt_ < offset + got) {
      // The first window over the byte stalls, as on a thread that has
      // lost its processor.
      if (windowsOver_++ == 0) std::this_thread::sleep_for(stall_);
    }
    std::memcpy(dst, text_.data() + offset, got);
    return got;
  }

  // The first read of more than a look for a blank (64 bytes) over byte
  // `at` takes `stall`; windowsOver() counts such reads.
  void stallFirstWindowOver(std::uint64_t at, std::chrono::milliseconds stall) {
    stallAt_ = at;
    stall_ = stall;
  }
  int windowsOver() const { return windowsOver_.load(); }

 private:
  static constexpr std::size_t kLook = 64;
  const std::string& text_;
  std::uint64_t size_;
  std::optional<std::uint64_t> stallAt_;
  std::chrono::milliseconds stall_{0};
  mutable std::atomic<int> windowsOver_{0};
};

// A script of `width` x `height` pixels, with alpha or without, as the
// writer writes it with `limits`: one of every form the writer makes.
struct Written {
  const char* name;
  int width;
  int height;
  bool alpha;
  BlockLimits limits;
};

inline const Written kWritten[] = {
    {"OneBlock", 13, 9, false, kGameBlockLimits},
    {"OneBlockWithAlpha", 7, 11, true, kGameBlockLimits},
    {"Concat", 9, 8, true, BlockLimits{200, 100}},
    {"ConcatOfFullBlocks", 16, 4, false, BlockLimits{18, 18}},
    {"NestedOnce", 30, 10, true, BlockLimits{300, 60}},
    {"NestedTwice", 40, 40, false, BlockLimits{300, 40}},
};

}  // namespace pixelvane::script_test
