// Writes the 5 x 4 sample picture at 32 bits, with its varied alpha values,
// to the file named by the one argument: the picture the install tests
// convert with the installed program.
#include <exception>
#include <iostream>

#include "bmp_builder.h"
#include "sample_bitmap.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: write_sample_picture FILE\n";
    return 2;
  }
  try {
    using namespace pixelvane::testbmp;
    writeFile(argv[1], build(sampleLayout(32)));
  } catch (const std::exception& error) {
    std::cerr << "write_sample_picture: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
