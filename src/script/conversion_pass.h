// The conversion pass: every pixel of the picture, top row first and left to
// right, becomes a group of the script's data line, while a progress
// listener is told of each row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "buffered_writer.h"
#include "image_script.h"
#include "pass_progress.h"
#include "picture.h"
#include "row_measure.h"
#include "row_source.h"
#include "script_writer.h"

namespace pixelvane {

// The pass over a picture whose rows come in runs, as a decoder gives them:
// it keeps its place in the data line's blocks from one run to the next, so
// that the groups and block breaks are those of one pass over the whole
// picture.
class ConversionPass {
 public:
  // For a picture `width` pixels wide and `height` high; `script`,
  // `progress` and `form` must outlive the pass. The script's buffer must
  // hold at least one whole group (kMaxGroupSize bytes). A height of 0 is
  // one not known yet: the progress listener hears of the rows once
  // learnHeight() has told it.
  ConversionPass(BufferedWriter& script, PassProgress& progress, const DataLineForm& form,
                 int width, int height);

  // Writes the groups of the next whole rows, `rows` holding them one after
  // the other, telling the progress listener of each. In the concat form, a
  // block break (the form's text for that boundary) goes between two groups
  // wherever the next group would take the block past its limit.
  void writeRows(std::span<const Pixel> rows);

  // The picture's height, for a pass started before it was known: the
  // listener is told of the rows written so far, and of each after them.
  void learnHeight(int height);
  bool heightKnown() const { return height_ != 0; }

  // From now on, the texts of `form`, whose blocks are as long as those of
  // the form before: for a writer that learns its line's form on the way.
  void setForm(const DataLineForm& form) { form_ = &form; }
  // Where each block from now on starts, as the length of the groups
  // before it, appended to `starts`.
  void recordBlockStarts(std::vector<std::uint64_t>* starts) { blockStarts_ = starts; }

  // The length of the groups written so far, and the blocks they are in.
  std::uint64_t groupBytes() const { return finished_ + content_ - 1; }
  std::uint64_t blocks() const { return block_ + 1; }

 private:
  BufferedWriter& script_;
  PassProgress& progress_;
  const DataLineForm* form_;
  std::size_t width_;
  int height_;
  std::size_t stretch_;  // the most groups written into one reservation
  int row_ = 0;          // the next row
  int told_ = 0;         // the rows the listener has been told of
  // The content of the block being written: the space after its "[" and the
  // groups so far. Its closing space is kept in reserve.
  std::size_t content_ = 1;
  std::uint64_t block_ = 0;     // the block being written, 0 = the first
  std::uint64_t finished_ = 0;  // the groups' bytes in the blocks before it
  std::vector<std::uint64_t>* blockStarts_ = nullptr;
};

// Writes the groups of every pixel to `script`, telling `progress` of each
// row, in one run of a ConversionPass.
void runConversionPass(const Picture& picture, BufferedWriter& script, PassProgress& progress,
                       const DataLineForm& form = DataLineForm::oneBlock());

// writeImageScript (script_writer.h) with other block limits than the
// game's, so that a test reaches many blocks with a small picture.
bool writeImageScript(const Picture& picture, BufferedWriter& script, PassProgress& progress,
                      std::string_view lineBreak, const BlockLimits& limits);

// writeScriptFileFromRows (script_writer.h) with other block limits than the
// game's, bands of `bandRows` rows, a first pass in parts of `partPixels`
// and a script buffer of `bufferBytes` drained as `draining` says, so that
// a test reaches many blocks, bands, parts and buffers with a small picture.
std::optional<ScriptFileResult> writeScriptFileFromRows(
    RowSource& rows, const std::filesystem::path& target, PassProgress& progress,
    const BlockLimits& limits, int bandRows, std::size_t partPixels = kMeasurePartPixels,
    std::size_t bufferBytes = BufferedWriter::kDefaultCapacity,
    Draining draining = Draining::Aside);

}  // namespace pixelvane
