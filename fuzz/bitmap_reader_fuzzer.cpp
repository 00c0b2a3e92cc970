// Feeds arbitrary bytes to the bitmap reader as the contents of a file and
// checks what every load must leave behind: a picture of at least 1 x 1
// whose every pixel can be read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "bitmap.h"

namespace {

[[noreturn]] void broken(const char* what) {
  std::fputs(what, stderr);
  std::fputc('\n', stderr);
  std::abort();
}

// Reading every pixel of a large picture would make each such input slow;
// above this many pixels the check reads the edges and the diagonal instead.
constexpr std::uint64_t kPixelsReadInFull = std::uint64_t{1} << 12;

// A header may announce up to 2^28 pixels, and the reader then fills 1 GiB
// with white whatever the file holds: a second or more per input under the
// sanitizers, which would starve the search. The loads here take a smaller
// limit instead; the unit tests load the largest pictures.
constexpr BitmapLoadOptions kOptions{std::uint64_t{1} << 16};

void checkPicture(const Bitmap& bmp) {
  const int w = bmp.width();
  const int h = bmp.height();
  if (w < 1 || h < 1) broken("picture smaller than 1 x 1");
  if (static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) > kOptions.maxPixels) {
    broken("picture larger than the limit");
  }
  unsigned sum = 0;
  if (static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) <= kPixelsReadInFull) {
    for (int j = 0; j < h; ++j) {
      for (int i = 0; i < w; ++i) sum += bmp.pixel(i, j).Alpha;
    }
  } else {
    for (int i = 0; i < w; ++i) sum += bmp.pixel(i, 0).Red + bmp.pixel(i, h - 1).Red;
    for (int j = 0; j < h; ++j) sum += bmp.pixel(0, j).Green + bmp.pixel(w - 1, j).Green;
    for (int k = 0; k < w && k < h; ++k) sum += bmp.pixel(k, k).Blue;
  }
  // Outside the picture every pixel is white with Alpha 0.
  const Pixel outside[] = {bmp.pixel(-1, 0), bmp.pixel(0, -1), bmp.pixel(w, 0), bmp.pixel(0, h)};
  for (const Pixel& p : outside) {
    if (!(p == Pixel{})) broken("pixel outside the picture is not white");
  }
  // Keeps the reads from being optimised away.
  volatile unsigned sink = sum;
  (void)sink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  // A fresh object, then one that already holds a picture: a load over an
  // earlier picture must end the same way. One at a time, so that no two
  // large pictures are held at once.
  BitmapResult loaded = BitmapResult::Complete;
  int width = 0;
  int height = 0;
  {
    Bitmap fresh;
    std::istringstream in(bytes);
    std::ostringstream diagnostics;
    loaded = fresh.load(in, diagnostics, kOptions);
    checkPicture(fresh);
    const std::string text = diagnostics.str();
    if (loaded != BitmapResult::Complete && text.empty()) broken("load without its diagnostic");
    if (loaded == BitmapResult::Complete && !text.empty()) broken("diagnostic for a whole load");
    if (!text.empty() && text.back() != '\n') broken("diagnostic is not a whole line");
    width = fresh.width();
    height = fresh.height();
  }
  if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kPixelsReadInFull) {
    return 0;  // a second large load would only repeat the first
  }
  Bitmap reused;
  std::ostringstream ignored;
  std::istringstream first(bytes);
  reused.load(first, ignored, kOptions);
  std::istringstream second(bytes);
  if (reused.load(second, ignored, kOptions) != loaded) {
    broken("second load of the same bytes differs");
  }
  checkPicture(reused);
  if (reused.width() != width || reused.height() != height) {
    broken("second load of the same bytes gives another size");
  }
  return 0;
}
