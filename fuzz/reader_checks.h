// What every load of one reader must give, checked by the reader targets:
// the whole picture the header announces, or a refusal with the start-up
// picture and one line of reason told as that reader's, never a part; and
// the same result, pixel for pixel, when the same bytes are loaded again
// without reasons, down to the reader's own cause.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "load_inspection.h"
#include "load_picture.h"

namespace pixelvane::fuzz_checks {

[[noreturn]] inline void broken(const char* what) {
  std::fputs(what, stderr);
  std::fputc('\n', stderr);
  std::abort();
}

// Smaller than the default limit, so that a header announcing a huge
// picture cannot make each input slow; the unit tests load large ones.
inline constexpr LoadOptions kOptions{std::uint64_t{1} << 16};

inline LoadResult load(const std::string& bytes, const LoadOptions& options) {
  std::istringstream in(bytes);
  return loadPicture(in, options);
}

// A checksum of every pixel, which also reads each one.
inline std::uint64_t digest(const Picture& picture) {
  std::uint64_t sum = 0;
  for (int j = 0; j < picture.height(); ++j) {
    for (const Pixel& p : picture.row(j)) {
      sum = sum * 1099511628211ULL +
            (std::uint64_t{p.red} | std::uint64_t{p.green} << 8 | std::uint64_t{p.blue} << 16 |
             std::uint64_t{p.alpha} << 24);
    }
  }
  return sum;
}

// A JPEG's orientation may turn the header's size a quarter, so only the
// number of pixels is compared with it.
inline void checkWholeOrRefused(const std::string& bytes, PictureFormat format) {
  const LoadResult loaded = load(bytes, kOptions);
  const std::string& text = loaded.reason;
  if (loaded.format != format) broken("the load is not told as the reader's");
  if (loaded.code == LoadCode::Truncated) broken("a partial picture");
  if (loaded.code == LoadCode::Complete && !text.empty()) broken("reason for a whole load");
  if (loaded.code != LoadCode::Complete) {
    if (text.empty()) broken("refusal without its reason");
    if (text.find('\n') != std::string::npos) broken("reason of more than one line");
    if (loaded.picture.width() != 1 || loaded.picture.height() != 1 ||
        !(pixelOf(loaded.picture, 0, 0) == Pixel{})) {
      broken("refusal with a picture other than the start-up one");
    }
    if (loaded.frames != 1) broken("frames counted for a refusal");
  }
  const std::uint64_t pixels = static_cast<std::uint64_t>(loaded.picture.width()) *
                               static_cast<std::uint64_t>(loaded.picture.height());
  if (pixels > kOptions.maxPixels) broken("picture larger than the limit");
  if (loaded.code == LoadCode::Complete) {
    std::istringstream in(bytes);
    if (announcedPixels(in, kOptions) != pixels) broken("picture size differs from its header");
  }

  LoadOptions quiet = kOptions;
  quiet.diagnose = false;
  const LoadResult again = load(bytes, quiet);
  if (again.code != loaded.code || again.detail != loaded.detail) {
    broken("second load of the same bytes differs");
  }
  if (!again.reason.empty()) broken("reason made while reasons are off");
  if (again.frames != loaded.frames) broken("second load counts other frames");
  if (digest(again.picture) != digest(loaded.picture)) broken("second load gives other pixels");
}

}  // namespace pixelvane::fuzz_checks
