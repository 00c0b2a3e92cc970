// Feeds arbitrary bytes to the picture loader as a GIF file and checks what
// every load of a reader must give (reader_checks.h).
//
// An input that does not start with the GIF signature gets it in front, so
// that every input reaches the GIF reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "reader_checks.h"

namespace {
constexpr char kSignature[] = "GIF89a";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.compare(0, 6, kSignature, 6) != 0) bytes.insert(0, kSignature, 6);
  pixelvane::fuzz_checks::checkWholeOrRefused(bytes, pixelvane::PictureFormat::Gif);
  return 0;
}
