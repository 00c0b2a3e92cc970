#include "progress_field.h"

#include <algorithm>
#include <cstdint>

namespace pixelvane {

ProgressField::ProgressField(int percent) {
  bytes_.fill(' ');
  for (std::size_t i = 0; i < 5; ++i) bytes_[i] = '\b';
  bytes_[9] = '%';
  // Right-aligned in columns 5 to 8; figures stay within 0..100 here, and
  // anything wider would not fit the field.
  std::size_t at = 8;
  int rest = std::clamp(percent, 0, 9999);
  do {
    bytes_[at--] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest > 0);
}

int progressPercent(int row, int height) {
  return static_cast<int>((static_cast<std::int64_t>(row) + 1) * 100 / height);
}

void ConsoleProgressField::startRow(int row, int height, std::size_t width) {
  const int percent = progressPercent(row, height);
  const bool changed = percent != shown_;
  if (!changed && !everyPixel_) return;
  const ProgressField field(percent);
  // The first field of a row with a new figure is shown at once; the rest of
  // the row's fields, one per pixel, repeat it.
  console_.write(field.text());
  if (changed) {
    shown_ = percent;
    console_.flush();
  }
  if (everyPixel_) console_.writeRepeated(field.text(), width - 1);
}

}  // namespace pixelvane
