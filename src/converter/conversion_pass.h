// The conversion pass: every pixel of the picture, top row first and left to
// right, becomes a group of the script's data line, while the console's
// progress field counts up to 100%.
#pragma once

#include <array>
#include <string_view>

#include "bitmap.h"
#include "buffered_writer.h"
#include "console.h"

// Five backspaces over the field before it, the figure right-aligned in
// four columns, then "%".
class ProgressField {
 public:
  static constexpr std::size_t size = 10;

  explicit ProgressField(int percent);
  std::string_view text() const { return {bytes_.data(), size}; }

 private:
  std::array<char, size> bytes_{};
};

// The figure shown while row `row` (0 = top) is converted: the share of rows
// done, rounded down.
int progressPercent(int row, int height);

// Told as the pass reaches each row, before the row's groups are written.
class PassProgress {
 public:
  virtual ~PassProgress() = default;
  // Row `row` (0 = top) of a picture `height` rows high, `width` pixels a row.
  virtual void startRow(int row, int height, std::size_t width) = 0;
};

// The dialogue's progress field: one field per pixel on the console, which is
// flushed whenever the figure changes, so the count is seen as it happens.
// The field is written for every pixel, though it changes at most 101 times
// a pass, because the console text is part of what the program gives: a log
// or pipe reading it gets the same bytes, one field per pixel, every time.
class ConsoleProgressField final : public PassProgress {
 public:
  explicit ConsoleProgressField(Console& console) : console_(console) {}
  void startRow(int row, int height, std::size_t width) override;

 private:
  Console& console_;
  int shown_ = -1;
};

// Writes the groups of every pixel to `script`, telling `progress` of each row.
// The script's buffer must hold at least one whole group (maxGroupSize bytes).
void runConversionPass(const Bitmap& picture, BufferedWriter& script, PassProgress& progress);
