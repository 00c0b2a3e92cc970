// Feeds arbitrary bytes to the picture loader as a WebP file and checks what
// every load of a reader must give (reader_checks.h).
//
// An input that does not start with "RIFF", four bytes and "WEBP" is put
// inside a RIFF header whose size is the input's, so that every input
// reaches the WebP reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "reader_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WEBP") != 0) {
    const std::size_t riff = bytes.size() + 4;
    std::string head = "RIFF";
    for (int shift = 0; shift < 32; shift += 8) head.push_back(static_cast<char>(riff >> shift & 0xFF));
    bytes.insert(0, head + "WEBP");
  }
  pixelvane::fuzz_checks::checkWholeOrRefused(bytes, pixelvane::PictureFormat::Webp);
  return 0;
}
