// What one scan of a picture tells before its script's first byte: the alpha
// switch, the data line's form, and the script's length when the game could
// not load it; and the writing of the script as planned.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "atomic_file.h"
#include "buffered_writer.h"
#include "image_script.h"
#include "pass_progress.h"
#include "picture.h"
#include "script_writer.h"

namespace pixelvane {

// The buffer in front of a script file, drained as `draining` says. Buffers
// smaller than the program's own let a test reach many of them with a
// small script.
BufferedWriter scriptFileBuffer(AtomicFile& file, Draining draining,
                                std::size_t capacity = BufferedWriter::kDefaultCapacity);

// Tells `script` that the groups of `width` x `height` pixels are to come,
// at their fewest bytes (BufferedWriter::expect()).
inline void expectGroupsOf(BufferedWriter& script, int width, int height) {
  script.expect(static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) *
                kMinGroupSize);
}

struct ScriptPlan {
  PictureScan scan;
  DataLineForm form;
  std::optional<std::uint64_t> pastGameLimit;  // the script's length, when the game cannot load it
};

// Scans the picture for its script, with the game's block limits unless a
// test asks for others.
ScriptPlan planScript(const Picture& picture, std::string_view lineBreak,
                      const BlockLimits& limits = kGameBlockLimits);

// The plan planScript() makes of a picture `width` pixels wide whose
// script anyScriptLoads() keeps within the game's load limit, from the scan
// of its rows and, where concatNestingOpen(), the count of their concat
// blocks of limits.concatBlock bytes, found in a pass over the rows.
ScriptPlan planMeasuredScript(const PictureScan& scan, std::optional<std::uint64_t> blocks,
                              const BlockLimits& limits = kGameBlockLimits);

// Writes the whole script of `picture`, as `plan` has it, to `script`: the
// opening, every pixel's group through the conversion pass, and the closing.
void writePlannedScript(const Picture& picture, const ScriptPlan& plan, BufferedWriter& script,
                        PassProgress& progress, std::string_view lineBreak);

// The script's exact length when it would be longer than `limit`, the
// game's unless a test asks for less; nothing when it would not. `scan` and
// `form` are the picture's own, as the writer finds them. The blocks of a
// concat form are counted only when the script comes near the limit.
std::optional<std::uint64_t> lengthPastGameLimit(const Picture& picture, const PictureScan& scan,
                                                 const DataLineForm& form,
                                                 std::string_view lineBreak,
                                                 std::uint64_t limit = kGameLoadLimit);

// Whether the script of any picture of `pixels` pixels (at least 1), `width`
// pixels a row, is within `limit`, whatever their values and alpha: the
// longest such script, of 16 bytes a group with the alpha line and as many
// blocks as `limits` let such groups make, would be.
bool anyScriptLoads(int width, std::uint64_t pixels, std::string_view lineBreak,
                    const BlockLimits& limits = kGameBlockLimits,
                    std::uint64_t limit = kGameLoadLimit);

// Whether the script of `pixels` pixels, all of Alpha 0, in a picture
// `width` pixels wide, is within `limit` whatever their values: the longest
// such script, with 14 bytes a group and as many blocks as `form` can take,
// would be.
bool opaqueScriptLoads(int width, std::uint64_t pixels, const DataLineForm& form,
                       std::string_view lineBreak, std::uint64_t limit = kGameLoadLimit);

// The plan of the script of a picture of `width` x `height` pixels whose
// pixels all have Alpha 0, from its size alone: when the bounds of every
// group's length decide the data line's form (opaqueDataLineForm) and rule
// out the game's load limit, the plan planScript() would make of any such
// picture, without its groups' exact length; nothing otherwise.
std::optional<ScriptPlan> planOpaqueScript(int width, int height, std::string_view lineBreak,
                                           const BlockLimits& limits = kGameBlockLimits);

}  // namespace pixelvane
