#include "form_look_ahead.h"

#include <algorithm>
#include <memory>
#include <span>
#include <system_error>
#include <vector>

#include "thread_placement.h"

namespace pixelvane {

FormLookAhead::FormLookAhead(const RowSource& rows, const FormStep& step, int bandRows) {
  if (!rows.decodesFast()) return;
  try {
    // Started on the writer's processor, it would take turns with the
    // writer there until the system moved one of them.
    thread_ = startHelper<std::thread>(
        {-1, helper_slot::kBesideWriter},
        [this, &rows, picture = Count{rows.width(), rows.height(), bandRows, step}] {
          count(rows, picture);
        });
  } catch (const std::system_error&) {
    // No thread: the writer learns the form from its own rows.
  }
}

FormLookAhead::~FormLookAhead() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

std::optional<LookAheadWord> FormLookAhead::word() const {
  const int told = word_.load(std::memory_order_acquire);
  if (told < 0) return std::nullopt;
  return LookAheadWord{static_cast<std::size_t>(told / 2), told % 2 == 1};
}

void FormLookAhead::tell(std::size_t level, bool certain) {
  word_.store(static_cast<int>(level * 2 + (certain ? 1 : 0)), std::memory_order_release);
}

bool FormLookAhead::project(std::uint64_t groupBytes, int rows, const Count& picture) {
  // Once an eighth of the rows is counted, the length of their groups, as
  // much again for every such part, tells the likely level when it falls
  // clear of the step: the writer moves its bytes when it learns the
  // level, and learnt early there are few to move. A projection that
  // proves wrong costs one more move when the count is certain.
  if (static_cast<std::int64_t>(rows) * 8 < picture.height) return false;
  const double projected =
      static_cast<double>(groupBytes) * picture.height / static_cast<double>(rows);
  const BlockLimits& limits = picture.step.limits;
  // The step in the groups' length: where the lower level's blocks are
  // full, or where one block is.
  const double step = picture.step.lower
                          ? static_cast<double>(mostBlocksAtNesting(*picture.step.lower)) *
                                static_cast<double>(limits.concatBlock - 2)
                          : static_cast<double>(limits.oneBlock - 2);
  if (projected > step * (1 + kClearOfTheStep)) {
    tell(1, false);
  } else if (projected < step * (1 - kClearOfTheStep)) {
    tell(0, false);
  }
  return true;
}

void FormLookAhead::count(const RowSource& original, const Count& picture) {
  // Whatever stops the count (no memory for the decoder, say) leaves the
  // writer to learn the form from its own rows, as it would without it.
  try {
    const std::unique_ptr<RowSource> again = original.reopen();
    RowSource* rows = again.get();
    if (rows == nullptr || rows->width() != picture.width || rows->height() != picture.height ||
        rows->mayHaveAlpha()) {
      return;
    }
    const FormStep& step = picture.step;
    const auto width = static_cast<std::size_t>(picture.width);
    std::vector<Pixel> band(static_cast<std::size_t>(picture.bandRows) * width);
    ConcatBlockCount blocks(step.limits.concatBlock);
    const std::uint64_t lowerMost = step.lower ? mostBlocksAtNesting(*step.lower) : 0;
    // Past the step, the rest cannot take the level back.
    const auto past = [&](std::uint64_t groupBytes) {
      return step.lower ? blocks.blocks() > lowerMost : groupBytes + 2 > step.limits.oneBlock;
    };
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
        if (step.lower) blocks.addRow(row, bytes);
      }
      if (past(groupBytes)) {
        tell(1, true);
        return;
      }
      if (!projected) projected = project(groupBytes, top + static_cast<int>(count), picture);
    }
    if (step.lower) {
      tell(concatNesting(blocks.blocks()) > *step.lower ? 1 : 0, true);
    } else {
      tell(0, true);
    }
  } catch (...) {
  }
}

}  // namespace pixelvane
