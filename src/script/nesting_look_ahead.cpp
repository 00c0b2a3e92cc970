#include "nesting_look_ahead.h"

#include <algorithm>
#include <span>
#include <system_error>
#include <vector>

#include "image_script.h"

namespace pixelvane {

NestingLookAhead::NestingLookAhead(const RowOpener& again, int width, int height,
                                   std::size_t blockLimit, int bandRows, std::size_t lower) {
  if (!again) return;
  try {
    thread_ =
        std::thread([this, again, picture = Count{width, height, blockLimit, bandRows, lower}] {
          count(again, picture);
        });
  } catch (const std::system_error&) {
    // No thread: the writer learns the nesting from its own rows.
  }
}

NestingLookAhead::~NestingLookAhead() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

std::optional<std::size_t> NestingLookAhead::nesting() const {
  const int told = nesting_.load(std::memory_order_acquire);
  if (told < 0) return std::nullopt;
  return static_cast<std::size_t>(told);
}

void NestingLookAhead::count(const RowOpener& again, const Count& picture) {
  // Whatever stops the count (no memory for the decoder, say) leaves the
  // writer to learn the nesting from its own rows, as it would without it.
  try {
    const OpenedRows opened = again();
    RowSource* rows = opened.rows.get();
    if (rows == nullptr || rows->width() != picture.width || rows->height() != picture.height ||
        rows->mayHaveAlpha()) {
      return;
    }
    const auto width = static_cast<std::size_t>(picture.width);
    std::vector<Pixel> band(static_cast<std::size_t>(picture.bandRows) * width);
    ConcatBlockCount blocks(picture.blockLimit);
    const std::uint64_t lowerMost = mostBlocksAtNesting(picture.lower);
    for (int top = 0; top < picture.height; top += picture.bandRows) {
      if (stop_.load(std::memory_order_relaxed)) return;
      const auto count = static_cast<std::size_t>(std::min(picture.bandRows, picture.height - top));
      const std::span<Pixel> into(band.data(), count * width);
      if (!rows->decodeRows(into)) return;
      for (std::size_t first = 0; first < into.size(); first += width) {
        const std::span<const Pixel> row = into.subspan(first, width);
        blocks.addRow(row, rowGroupBytes(row));
      }
      // Past the blocks the lower level holds, the rest cannot take it back.
      if (blocks.blocks() > lowerMost) break;
    }
    nesting_.store(static_cast<int>(concatNesting(blocks.blocks())), std::memory_order_release);
  } catch (...) {
  }
}

}  // namespace pixelvane
