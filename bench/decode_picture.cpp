// Loads each picture named on the command line through the front door and
// prints its size: the decoding alone, for bench/compare.sh to time against
// other decoders.
#include <cstdio>

#include "load_picture.h"

int main(int argc, char** argv) {
  int status = 0;
  for (int n = 1; n < argc; ++n) {
    const pixelvane::LoadResult loaded = pixelvane::loadPictureFile(argv[n]);
    if (!loaded.loaded()) {
      std::fputs(loaded.reason.c_str(), stderr);
      status = 1;
      continue;
    }
    std::printf("%s: %d x %d\n", argv[n], loaded.picture.width(), loaded.picture.height());
  }
  return status;
}
