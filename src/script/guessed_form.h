// Scripts of opaque rows whose size leaves their data line's form open
// between two, written while the rows are read once. The opening guesses
// the first form; when the rows (or a second reading of them, run ahead on
// a thread of its own) tell otherwise, the texts that tell the two apart
// are put in or taken out, and the bytes after them move.
//  - How deep the concats nest: the first blocks are the same at either
//    level, and the two openings differ by one " (concat".
//  - One block or a concat: the one block's groups are the concat's,
//    without its " ] [ " between the blocks and its "(concat " before the
//    first.
#pragma once

#include <cstddef>
#include <filesystem>

#include "image_script.h"
#include "pass_progress.h"
#include "row_source.h"
#include "script_writer.h"

namespace pixelvane {

// The buffer in front of a script file: its size, and how it is drained.
struct ScriptBuffer {
  std::size_t bytes;
  Draining draining;
};

// Writes the script of `rows`, which have no alpha and whose nesting is
// `lower` or the level above (opaqueNestingStep), to `target` the safe
// way, through the script buffer `buffer` says, in bands of `bandRows`
// rows decoded on a thread of their own. Where
// the rows decode fast, a second reading of them (reopen()) is counted on a
// thread of its own, running ahead. The bytes are those writeScriptFile()
// writes of the whole picture; the count ahead only tells early where they
// go. A decoding that fails leaves no file and any old script untouched
// (rowsFailed).
ScriptFileResult writeScriptGuessingNesting(RowSource& rows, const std::filesystem::path& target,
                                            PassProgress& progress, const BlockLimits& limits,
                                            int bandRows, std::size_t lower,
                                            ScriptBuffer buffer);

// The same for rows whose line may be one block or a concat
// (opaqueBlockOrConcatOpen). The line is written as one block whose groups
// are counted into the concat's blocks, until the count ahead's word or
// the rows' own length tells it is a concat; the concat's texts then go in
// where they belong, and come out again where a word proves wrong.
ScriptFileResult writeScriptGuessingConcat(RowSource& rows, const std::filesystem::path& target,
                                           PassProgress& progress, const BlockLimits& limits,
                                           int bandRows, ScriptBuffer buffer);

}  // namespace pixelvane
