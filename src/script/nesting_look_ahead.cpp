#include "nesting_look_ahead.h"

#include <algorithm>
#include <memory>
#include <span>
#include <system_error>
#include <vector>

#include "image_script.h"

namespace pixelvane {

NestingLookAhead::NestingLookAhead(const RowSource& rows, std::size_t blockLimit, int bandRows,
                                   std::size_t lower) {
  if (!rows.decodesFast()) return;
  try {
    thread_ = std::thread(
        [this, &rows, picture = Count{rows.width(), rows.height(), blockLimit, bandRows, lower}] {
          count(rows, picture);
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

bool NestingLookAhead::project(std::uint64_t groupBytes, int rows, const Count& picture) {
  // Once an eighth of the rows is counted, the length of their groups, as
  // much again for every such part, tells the likely nesting when the
  // blocks it fills fall clear of the step: the writer moves its bytes when
  // it learns the level, and learnt early there are few to move. A
  // projection that proves wrong costs one more move when the count is
  // certain.
  if (static_cast<std::int64_t>(rows) * 8 < picture.height) return false;
  const double projection = static_cast<double>(groupBytes) * picture.height /
                            static_cast<double>(rows) / static_cast<double>(picture.blockLimit - 2);
  const auto step = static_cast<double>(mostBlocksAtNesting(picture.lower));
  if (projection > step * (1 + kClearOfTheStep)) {
    nesting_.store(static_cast<int>(picture.lower + 1), std::memory_order_release);
  } else if (projection < step * (1 - kClearOfTheStep)) {
    nesting_.store(static_cast<int>(picture.lower), std::memory_order_release);
  }
  return true;
}

void NestingLookAhead::count(const RowSource& original, const Count& picture) {
  // Whatever stops the count (no memory for the decoder, say) leaves the
  // writer to learn the nesting from its own rows, as it would without it.
  try {
    const std::unique_ptr<RowSource> again = original.reopen();
    RowSource* rows = again.get();
    if (rows == nullptr || rows->width() != picture.width || rows->height() != picture.height ||
        rows->mayHaveAlpha()) {
      return;
    }
    const auto width = static_cast<std::size_t>(picture.width);
    std::vector<Pixel> band(static_cast<std::size_t>(picture.bandRows) * width);
    ConcatBlockCount blocks(picture.blockLimit);
    const std::uint64_t lowerMost = mostBlocksAtNesting(picture.lower);
    bool projected = false;
    std::uint64_t groupBytes = 0;
    for (int top = 0; top < picture.height; top += picture.bandRows) {
      if (stop_.load(std::memory_order_relaxed)) return;
      const auto count = static_cast<std::size_t>(std::min(picture.bandRows, picture.height - top));
      const std::span<Pixel> into(band.data(), count * width);
      if (!rows->decodeRows(into)) return;
      for (std::size_t first = 0; first < into.size(); first += width) {
        const std::span<const Pixel> row = into.subspan(first, width);
        const std::uint64_t bytes = rowGroupBytes(row);
        groupBytes += bytes;
        blocks.addRow(row, bytes);
      }
      // Past the blocks the lower level holds, the rest cannot take it back.
      if (blocks.blocks() > lowerMost) break;
      if (!projected) projected = project(groupBytes, top + static_cast<int>(count), picture);
    }
    nesting_.store(static_cast<int>(concatNesting(blocks.blocks())), std::memory_order_release);
  } catch (...) {
  }
}

}  // namespace pixelvane
