// Loads one picture file and prints "<loaded 0|1> <width> <height>", for
// measuring the reader's time and memory on a file from outside (see
// scripts/measure-malformed.sh).
#include <cstdio>
#include "load_picture.h"

int main(int argc, char** argv) {
  using namespace pixelvane;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <file.bmp>\n", argv[0]);
    return 2;
  }
  const LoadResult result = loadPictureFile(argv[1]);
  std::printf("%d %d %d\n", result.loaded() ? 1 : 0, result.picture.width(),
              result.picture.height());
  return 0;
}
