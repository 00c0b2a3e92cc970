#include "conversion_pass.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <span>

#include "image_script.h"

namespace pixelvane {

ConversionPass::ConversionPass(BufferedWriter& script, PassProgress& progress,
                               const DataLineForm& form, int width, int height)
    : script_(script),
      progress_(progress),
      form_(&form),
      width_(static_cast<std::size_t>(width)),
      height_(height),
      // A stretch of pixels is as many groups as surely fit into the script
      // buffer; a buffer smaller than one group would make every stretch
      // empty, and the pass would never move on.
      stretch_(std::min<std::size_t>(script.capacity() / kMaxGroupSize, width_)) {
  assert(script.capacity() >= kMaxGroupSize && "the script buffer must hold one pixel group");
}

void ConversionPass::writeRows(std::span<const Pixel> rows) {
  assert(width_ > 0 && rows.size() % width_ == 0 && "a run of whole rows");
  // The block's state lives in locals for the run, where the compiler keeps
  // it in registers, and goes back to the pass at its end.
  BufferedWriter& script = script_;
  const DataLineForm& form = *form_;
  const std::size_t blockLimit = form.blockLimit();
  const std::size_t stretch = stretch_;
  const std::size_t width = width_;
  std::size_t content = content_;
  std::uint64_t block = block_;
  std::uint64_t finished = finished_;
  const Pixel* const last = rows.data() + rows.size();
  for (const Pixel* first = rows.data(); first != last; first += width) {
    const std::span<const Pixel> row(first, width);
    if (height_ != 0) progress_.startRow(told_++, height_, width);
    ++row_;

    for (std::size_t x = 0; x < row.size();) {
      // A stretch is written without a look at the block when even groups of
      // the widest kind would fit. Only next to the block's end does the next
      // group's own length decide whether it opens a new block.
      std::size_t fitting = (blockLimit - content - 1) / kMaxGroupSize;
      if (fitting == 0) {
        if (content + groupLength(row[x]) + 1 > blockLimit) {
          script.write(form.blockBreak(block++));
          finished += content - 1;
          content = 1;
          if (blockStarts_ != nullptr) blockStarts_->push_back(finished);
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
  content_ = content;
  block_ = block;
  finished_ = finished;
}

void ConversionPass::learnHeight(int height) {
  height_ = height;
  while (told_ < row_) progress_.startRow(told_++, height_, width_);
}

void runConversionPass(const Picture& picture, BufferedWriter& script, PassProgress& progress,
                       const DataLineForm& form) {
  ConversionPass pass(script, progress, form, picture.width(), picture.height());
  pass.writeRows(picture.pixels());
}

}  // namespace pixelvane
