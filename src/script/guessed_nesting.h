// A script of opaque rows whose size leaves only the nesting of its concats
// open, written while the rows are read once. Its opening guesses the
// lower of the two levels; the data line's first blocks are the same at
// either, so when the rows (or a second reading of them, run ahead on a
// thread of its own) tell otherwise, only the " (concat" that tells the
// two openings apart is put in or taken out, and the bytes after it move.
#pragma once

#include <cstddef>
#include <filesystem>

#include "image_script.h"
#include "pass_progress.h"
#include "row_source.h"
#include "script_writer.h"

namespace pixelvane {

// Writes the script of `rows`, which have no alpha and whose nesting is
// `lower` or the level above (opaqueNestingStep), to `target` the safe
// way, in bands of `bandRows` rows decoded on a thread of their own. Where
// the rows decode fast, a second reading of them (reopen()) is counted on a
// thread of its own, running ahead. The bytes are those writeScriptFile() writes of the whole
// picture; the count ahead only tells early where they go. A decoding that
// fails leaves no file and any old script untouched (rowsFailed).
ScriptFileResult writeScriptGuessingNesting(RowSource& rows, const std::filesystem::path& target,
                                            PassProgress& progress, const BlockLimits& limits,
                                            int bandRows, std::size_t lower);

}  // namespace pixelvane
