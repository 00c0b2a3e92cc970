// The dialogue's progress field: the share of rows converted, redrawn in
// place after the "Converting Image:" label while the pass runs.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "console.h"
#include "pass_progress.h"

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

}  // namespace pixelvane
