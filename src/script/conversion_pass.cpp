#include "conversion_pass.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <span>

#include "image_script.h"

namespace pixelvane {

void runConversionPass(const Picture& picture, BufferedWriter& script, PassProgress& progress,
                       const DataLineForm& form) {
  const int width = picture.width();
  const int height = picture.height();
  // A stretch of pixels is as many groups as surely fit into the script
  // buffer; a buffer smaller than one group would make every stretch empty,
  // and the pass would never move on.
  assert(script.capacity() >= kMaxGroupSize && "the script buffer must hold one pixel group");
  const std::size_t stretch =
      std::min<std::size_t>(script.capacity() / kMaxGroupSize, static_cast<std::size_t>(width));
  // The content of the block being written: the space after its "[" and the
  // groups so far. Its closing space is kept in reserve.
  std::size_t content = 1;
  std::uint64_t block = 0;  // the block being written, 0 = the first
  for (int y = 0; y < height; ++y) {
    const std::span<const Pixel> row = picture.row(y);
    progress.startRow(y, height, row.size());

    for (std::size_t x = 0; x < row.size();) {
      // A stretch is written without a look at the block when even groups of
      // the widest kind would fit. Only next to the block's end does the next
      // group's own length decide whether it opens a new block.
      std::size_t fitting = (form.blockLimit() - content - 1) / kMaxGroupSize;
      if (fitting == 0) {
        if (content + groupLength(row[x]) + 1 > form.blockLimit()) {
          script.write(form.blockBreak(block++));
          content = 1;
        }
        fitting = 1;
      }
      const std::size_t end = x + std::min({row.size() - x, stretch, fitting});
      char* const start = script.reserve((end - x) * kMaxGroupSize);
      char* out = start;
      for (; x < end; ++x) out = appendPixelGroup(out, row[x]);
      script.advance(out);
      content += static_cast<std::size_t>(out - start);
    }
  }
}

}  // namespace pixelvane
