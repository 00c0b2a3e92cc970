// The bitmap reader's own: what a load found, and the reason, one line of
// text, that explains each result of a bitmap load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "bmp_header.h"
#include "bmp_rows.h"
#include "load_result.h"

namespace pixelvane {

namespace bmp_detail {

// What a diagnostic line may mention; each result uses the facts it needs.
struct BmpFacts {
  LoadCode result = LoadCode::Complete;
  BmpHeader header;
  std::size_t headerBytesRead = 0;    // ShortHeader
  std::size_t headerBytesNeeded = 0;  // ShortHeader
  std::uint64_t maxPixels = 0;        // TooLarge
  MaskFields masks{};                 // BrokenMasks
  std::size_t rowsRead = 0;           // Truncated, uncompressed: complete rows decoded
  bool reachedPixels = false;         // Truncated: some pixel data or codes were present
};

// The reason for `facts.result`, without a line break; empty for Complete
// and for the results told before a reader is chosen.
std::string reasonText(const BmpFacts& facts);

}  // namespace bmp_detail

}  // namespace pixelvane
