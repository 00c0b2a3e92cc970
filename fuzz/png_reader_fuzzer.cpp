// Feeds arbitrary bytes to the picture loader as a PNG file and checks what
// every load of a reader must give (reader_checks.h).
//
// An input that does not start with the PNG signature gets it in front, so
// that every input reaches the PNG reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "reader_checks.h"

namespace {
constexpr char kSignature[] = "\x89PNG\r\n\x1A\n";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.compare(0, 8, kSignature, 8) != 0) bytes.insert(0, kSignature, 8);
  pixelvane::fuzz_checks::checkWholeOrRefused(bytes, pixelvane::PictureFormat::Png);
  return 0;
}
