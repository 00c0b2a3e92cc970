// The first of two passes over a picture's rows, for a script whose opening
// the picture's size leaves open: every row read once, for what the opening
// needs exactly, before the second pass writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "image_script.h"
#include "row_source.h"

namespace pixelvane {

// What the first pass finds: the scan scanPicture() makes of the whole
// picture, and the count of the concat blocks its groups make.
struct RowMeasure {
  PictureScan scan;
  std::uint64_t blocks = 1;
};

// Reads every row of `rows` in bands of `bandRows` rows, decoded on a thread
// of its own into a ring of `bands`, and measures them, blocks of
// `blockLimit` bytes of content counted. Nothing when the decoding failed;
// the rows' failure() then tells why.
std::optional<RowMeasure> measureRows(RowSource& rows, int bandRows, int bands,
                                      std::size_t blockLimit);

}  // namespace pixelvane
