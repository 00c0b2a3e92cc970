// The conversion pass: every pixel of the picture, top row first and left to
// right, becomes a group of the script's data line, while the console's
// progress field counts up to 100%.
#pragma once

#include <array>
#include <string_view>

#include "buffered_writer.h"
#include "console.h"
#include "image_script.h"
#include "picture.h"

namespace pixelvane {

// Five backspaces over the field before it, the figure right-aligned in
// four columns, then "%".
class ProgressField {
 public:
  static constexpr std::size_t kSize = 10;

  explicit ProgressField(int percent);
  std::string_view text() const { return {bytes_.data(), kSize}; }

 private:
  std::array<char, kSize> bytes_{};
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

// The dialogue's progress field, flushed to the console whenever the figure
// changes, so the count is seen as it happens. Into a pipe or a file it is
// written once per pixel, because the console text is part of what the
// program gives: a log or pipe reading it gets the same bytes, one field per
// pixel, every time. On a screen a field that repeats the one before would
// draw the same five characters again, so there it is written only when its
// figure changes: the first field of the pass and each new figure.
class ConsoleProgressField final : public PassProgress {
 public:
  explicit ConsoleProgressField(Console& console)
      : console_(console), everyPixel_(!console.drawsOnScreen()) {}
  void startRow(int row, int height, std::size_t width) override;

 private:
  Console& console_;
  bool everyPixel_;
  int shown_ = -1;
};

// Writes the groups of every pixel to `script`, telling `progress` of each row.
// In the concat form, a block break (the form's text for that boundary) goes
// between two groups wherever the next group would take the block past its
// limit. The script's buffer must hold
// at least one whole group (kMaxGroupSize bytes).
void runConversionPass(const Picture& picture, BufferedWriter& script, PassProgress& progress,
                       const DataLineForm& form = DataLineForm::oneBlock());

}  // namespace pixelvane
