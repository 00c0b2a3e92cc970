// A picture in memory handed over row by row, as a reader's RowSource hands
// over the rows it decodes, with a failure or a thrown want of memory at a
// chosen row, for the tests of what takes the rows.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "load_result.h"
#include "picture.h"
#include "row_source.h"

namespace pixelvane {

class PictureRows final : public RowSource {
 public:
  explicit PictureRows(Picture picture) : picture_(std::move(picture)) {}

  // The decoding fails, as a file damaged there would, at the call that
  // would reach row `row`; or that call throws std::bad_alloc.
  void failAt(int row) { failAt_ = row; }
  void throwAt(int row) { throwAt_ = row; }
  void setMayHaveAlpha(bool may) { mayHaveAlpha_ = may; }
  void setDecodesFast(bool fast) { decodesFast_ = fast; }
  // What reopen() gives: a second reading made by `reopen`, on the thread
  // that asks.
  void onReopen(std::function<std::unique_ptr<RowSource>()> reopen) { reopen_ = std::move(reopen); }
  // Called with each band's buffer before it is written, on the thread that
  // decodes.
  void onDecode(std::function<void(std::span<const Pixel>)> watch) { watch_ = std::move(watch); }

  // The height is not known at first, as with rows still being counted:
  // the source knows of the rows decoded and `ahead` more, and of its
  // height only once those reach the last row, or a caller waits for rows
  // past them.
  void countRowsAhead(int ahead) { countAhead_ = ahead; }
  // How often height() was asked before the height was known.
  int heightAskedEarly() const { return heightAskedEarly_.load(); }

  int width() const override { return picture_.width(); }
  int height() const override {
    if (!heightKnown()) ++heightAskedEarly_;
    return picture_.height();
  }
  bool heightKnown() const override {
    return !countAhead_ || learnt_ || rowsDecoded_.load() + *countAhead_ >= picture_.height();
  }
  int awaitRows(int rows) const override {
    if (heightKnown() || rows > rowsDecoded_.load() + *countAhead_) {
      learnt_ = true;
      return picture_.height();
    }
    return rowsDecoded_.load() + *countAhead_;
  }
  bool mayHaveAlpha() const override { return mayHaveAlpha_; }
  bool decodesFast() const override { return decodesFast_; }
  std::unique_ptr<RowSource> reopen() const override { return reopen_ ? reopen_() : nullptr; }

  bool decodeRows(std::span<Pixel> rows) override {
    const auto width = static_cast<std::size_t>(picture_.width());
    const int count = static_cast<int>(rows.size() / width);
    const int first = rowsDecoded_.load();
    EXPECT_EQ(rows.size() % width, 0u) << "a band of whole rows";
    EXPECT_LE(first + count, picture_.height()) << "no more rows than the picture has";
    if (failed_) {
      ADD_FAILURE() << "rows asked for after a failure";
      return false;
    }
    if (watch_) watch_(rows);
    if (throwAt_ && *throwAt_ < first + count) throw std::bad_alloc();
    if (failAt_ && *failAt_ < first + count) {
      failed_ = true;
      return false;
    }
    const std::span<const Pixel> from =
        picture_.pixels().subspan(static_cast<std::size_t>(first) * width, rows.size());
    std::copy(from.begin(), from.end(), rows.begin());
    rowsDecoded_ += count;
    return true;
  }

  LoadResult failure() const override {
    LoadResult result;
    result.code = LoadCode::Broken;
    result.format = PictureFormat::Jpeg;
    result.reason = kReason;
    return result;
  }

  LoadResult readWhole() override {
    EXPECT_EQ(rowsDecoded_.load(), 0) << "the whole picture after some of its rows";
    LoadResult result;
    result.format = PictureFormat::Jpeg;
    result.picture = picture_;
    rowsDecoded_ = picture_.height();
    return result;
  }

  int rowsDecoded() const { return rowsDecoded_.load(); }

  static constexpr const char* kReason = "the JPEG data is damaged (a test's fault)";

 private:
  Picture picture_;
  std::optional<int> failAt_;
  std::optional<int> throwAt_;
  bool mayHaveAlpha_ = false;
  bool decodesFast_ = false;
  std::function<std::unique_ptr<RowSource>()> reopen_;
  std::function<void(std::span<const Pixel>)> watch_;
  bool failed_ = false;
  std::optional<int> countAhead_;
  mutable std::atomic<bool> learnt_{false};
  mutable std::atomic<int> heightAskedEarly_{0};
  // Read by the test's thread once the decoding thread has stopped.
  std::atomic<int> rowsDecoded_{0};
};

}  // namespace pixelvane
