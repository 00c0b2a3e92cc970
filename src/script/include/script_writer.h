// The one writer of image scripts: the dialogue and every other way of
// converting a picture go through it, so their scripts are the same.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "buffered_writer.h"
#include "conversion_pass.h"
#include "image_script.h"
#include "picture.h"

namespace pixelvane {

// What one scan of the picture tells before the script's first byte.
struct ScriptPlan {
  PictureScan scan;
  DataLineForm form;
  std::optional<std::uint64_t> pastGameLimit;  // the script's length, when the game cannot load it
};

// Scans the picture for its script. Scripts for the game are written with
// its own block limits.
ScriptPlan planScript(const Picture& picture, std::string_view lineBreak,
                      const BlockLimits& limits = kGameBlockLimits);

// Writes the whole script of `picture`, as `plan` has it, to `script`: the
// opening, every pixel's group through the conversion pass, and the closing.
void writePlannedScript(const Picture& picture, const ScriptPlan& plan, BufferedWriter& script,
                        PassProgress& progress, std::string_view lineBreak);

// Plans and writes the script. Returns whether the alpha switch was set.
bool writeImageScript(const Picture& picture, BufferedWriter& script, PassProgress& progress,
                      std::string_view lineBreak, const BlockLimits& limits = kGameBlockLimits);

struct ScriptFileResult {
  bool written = false;    // the script is complete under its name
  bool drawAlpha = false;  // the script sets the alpha switch
  std::string problem;     // why it was not written, in words; empty when it was
  std::optional<std::uint64_t> pastGameLimit;  // its length, when the game cannot load it
};

// What writeScriptFile does when the script cannot even be started (its
// folder is missing or locked, the script is read-only): the dialogue still
// converts, so that the console shows what it shows for any other picture;
// the command line has nothing to gain from the pass.
enum class UnstartedScript { convertAnyway, skipConversion };

// What writeScriptFile does with a script too long for the game to load: the
// dialogue writes it as it always did, the command line refuses it before
// any file is made.
enum class ScriptPastGameLimit { write, refuse };

// Writes the script of `picture` to `target` the safe way: into a temporary
// file beside it, flushed to the disk and moved over the target only when
// complete. On failure the target is untouched.
ScriptFileResult writeScriptFile(const Picture& picture, const std::filesystem::path& target,
                                 PassProgress& progress, UnstartedScript unstarted,
                                 ScriptPastGameLimit pastGameLimit);

}  // namespace pixelvane
