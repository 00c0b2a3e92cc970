// The conversion pass: every pixel of the picture, top row first and left to
// right, becomes a group of the script's data line, while a progress
// listener is told of each row.
#pragma once

#include "buffered_writer.h"
#include "image_script.h"
#include "picture.h"

namespace pixelvane {

// Told as the pass reaches each row, before the row's groups are written.
class PassProgress {
 public:
  virtual ~PassProgress() = default;
  // Row `row` (0 = top) of a picture `height` rows high, `width` pixels a row.
  virtual void startRow(int row, int height, std::size_t width) = 0;
};

// Writes the groups of every pixel to `script`, telling `progress` of each row.
// In the concat form, a block break (the form's text for that boundary) goes
// between two groups wherever the next group would take the block past its
// limit. The script's buffer must hold
// at least one whole group (kMaxGroupSize bytes).
void runConversionPass(const Picture& picture, BufferedWriter& script, PassProgress& progress,
                       const DataLineForm& form = DataLineForm::oneBlock());

}  // namespace pixelvane
