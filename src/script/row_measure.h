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
// picture, and where the groups' length leaves the nesting of their concat
// open (concatNestingOpen), the count of their blocks.
struct RowMeasure {
  PictureScan scan;
  std::optional<std::uint64_t> blocks;
};

// A part of the rows read on a thread of its own holds at least this many
// pixels, so that starting its thread (tens of microseconds) pays.
inline constexpr std::size_t kMeasurePartPixels = std::size_t{1} << 18;

// Measures every row of `rows`, whose restart() must have been true. A
// picture of at least two parts of `partPixels` whose rows read at offsets
// (readsAtOffsets) is read in parts of rows on up to eight threads at once;
// otherwise, and where that fails, its rows are read in order, in bands of
// `bandRows` rows decoded on a thread of its own into a ring of `bands`.
// Nothing when the decoding failed; the rows' failure() then tells why.
std::optional<RowMeasure> measureRows(RowSource& rows, int bandRows, int bands,
                                      const BlockLimits& limits,
                                      std::size_t partPixels = kMeasurePartPixels);

}  // namespace pixelvane
