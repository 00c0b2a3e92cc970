// PNG files whose ancillary chunks are large, compressed to inflate far,
// numerous, damaged or cut, around one small picture: the readers leave
// them out, so each file gives the picture's own values or is refused as
// cut, and none costs more memory than the picture.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "png_builder.h"

namespace pixelvane {

namespace testpng {

struct MetadataFile {
  std::string name;
  std::function<Bytes()> file;
  // Whether it loads with the picture's values; otherwise it is refused as
  // a file that ends before its IEND chunk.
  bool loads = true;

  friend void PrintTo(const MetadataFile& c, std::ostream* os) { *os << c.name; }
};

// The picture all of them hold, without any ancillary chunk: 3 x 2 pixels
// of a palette with a tRNS chunk, so that the one ancillary chunk the
// values depend on is among them.
Bytes plainPicture();

// The table of files.
std::vector<MetadataFile> metadataFiles();

}  // namespace testpng

}  // namespace pixelvane
