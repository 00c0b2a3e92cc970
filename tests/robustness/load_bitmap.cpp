// Loads one bitmap file and prints "<loaded 0|1> <width> <height>", for
// measuring the reader's time and memory on a file from outside (see
// scripts/measure-malformed.sh).
#include <cstdio>
#include <sstream>

#include "bitmap.h"

int main(int argc, char** argv) {
  using namespace pixelvane;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <file.bmp>\n", argv[0]);
    return 2;
  }
  Bitmap bmp;
  std::ostringstream diagnostics;
  const bool loaded = bmp.readFromFile(argv[1], diagnostics);
  std::printf("%d %d %d\n", loaded ? 1 : 0, bmp.width(), bmp.height());
  return 0;
}
