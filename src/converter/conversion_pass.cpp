#include "conversion_pass.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <span>

#include "image_script.h"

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
  const ProgressField field(percent);
  // One progress field per pixel. The first of a row with a new figure is
  // shown at once; the rest of the row's fields repeat it.
  console_.write(field.text());
  if (percent != shown_) {
    shown_ = percent;
    console_.flush();
  }
  console_.writeRepeated(field.text(), width - 1);
}

void runConversionPass(const Bitmap& picture, BufferedWriter& script, PassProgress& progress) {
  const int width = picture.width();
  const int height = picture.height();
  // A stretch of pixels is as many groups as surely fit into the script
  // buffer; a buffer smaller than one group would make every stretch empty,
  // and the pass would never move on.
  assert(script.capacity() >= maxGroupSize && "the script buffer must hold one pixel group");
  const std::size_t stretch =
      std::min<std::size_t>(script.capacity() / maxGroupSize, static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    const std::span<const Pixel> row = picture.row(y);
    progress.startRow(y, height, row.size());

    for (std::size_t x = 0; x < row.size();) {
      const std::size_t end = std::min(row.size(), x + stretch);
      char* out = script.reserve((end - x) * maxGroupSize);
      for (; x < end; ++x) out = appendPixelGroup(out, row[x]);
      script.advance(out);
    }
  }
}
