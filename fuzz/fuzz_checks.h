// What the fuzz targets share: the end of a run that found a fault, and a
// checksum that reads every pixel of a picture.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "picture.h"

namespace pixelvane {

// Says what broke and aborts, which libFuzzer and the replay report.
[[noreturn]] inline void broken(const char* what) {
  std::fputs(what, stderr);
  std::fputc('\n', stderr);
  std::abort();
}

// A checksum of the picture's size and of every pixel, which also reads
// each one.
inline std::uint64_t digest(const Picture& picture) {
  std::uint64_t sum = static_cast<std::uint64_t>(picture.width()) << 32 |
                      static_cast<std::uint64_t>(picture.height());
  for (int j = 0; j < picture.height(); ++j) {
    for (const Pixel& p : picture.row(j)) {
      sum = sum * 1099511628211ULL +
            (std::uint64_t{p.red} | std::uint64_t{p.green} << 8 | std::uint64_t{p.blue} << 16 |
             std::uint64_t{p.alpha} << 24);
    }
  }
  return sum;
}

}  // namespace pixelvane
