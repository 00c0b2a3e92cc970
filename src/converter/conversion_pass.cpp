#include "conversion_pass.h"

#include <algorithm>
#include <cstdint>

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

void runConversionPass(const Bitmap& picture, BufferedWriter& script, Console& console) {
  const int width = picture.width();
  const int height = picture.height();
  // Pixels per stretch: as many groups as surely fit into the script buffer.
  const int stretch = static_cast<int>(
      std::min<std::size_t>(script.capacity() / maxGroupSize, static_cast<std::size_t>(width)));
  int shown = -1;
  for (int y = 0; y < height; ++y) {
    const int percent = progressPercent(y, height);
    const ProgressField field(percent);
    const std::string_view progress = field.text();
    for (int x = 0; x < width;) {
      const int end = std::min(width, x + stretch);
      char* out = script.reserve(static_cast<std::size_t>(end - x) * maxGroupSize);
      for (; x < end; ++x) {
        out = appendPixelGroup(out, picture.pixel(x, y));
        console.write(progress);
        if (percent != shown) {
          shown = percent;
          console.flush();
        }
      }
      script.advance(out);
    }
  }
}
