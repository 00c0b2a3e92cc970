// Feeds arbitrary bytes to the picture loader as a JPEG file and checks what
// every load of a reader must give (reader_checks.h).
//
// An input that does not start with the JPEG signature gets it in front, so
// that every input reaches the JPEG reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "reader_checks.h"

namespace {
constexpr char kSignature[] = "\xFF\xD8\xFF";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.compare(0, 3, kSignature, 3) != 0) bytes.insert(0, kSignature, 3);
  pixelvane::fuzz_checks::checkWholeOrRefused(bytes, pixelvane::PictureFormat::Jpeg);
  return 0;
}
