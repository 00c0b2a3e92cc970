// The conversion pass: every pixel of the picture, top row first and left to
// right, becomes a group of the script's data line, while a progress
// listener is told of each row.
#pragma once

#include <string_view>

#include "buffered_writer.h"
#include "image_script.h"
#include "pass_progress.h"
#include "picture.h"

namespace pixelvane {

// Writes the groups of every pixel to `script`, telling `progress` of each row.
// In the concat form, a block break (the form's text for that boundary) goes
// between two groups wherever the next group would take the block past its
// limit. The script's buffer must hold
// at least one whole group (kMaxGroupSize bytes).
void runConversionPass(const Picture& picture, BufferedWriter& script, PassProgress& progress,
                       const DataLineForm& form = DataLineForm::oneBlock());

// writeImageScript (script_writer.h) with other block limits than the
// game's, so that a test reaches many blocks with a small picture.
bool writeImageScript(const Picture& picture, BufferedWriter& script, PassProgress& progress,
                      std::string_view lineBreak, const BlockLimits& limits);

}  // namespace pixelvane
