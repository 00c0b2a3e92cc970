// The one writer of image scripts: the dialogue and every other way of
// converting a picture go through it, so their scripts are the same.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "buffered_writer.h"
#include "conversion_pass.h"
#include "image_script.h"
#include "picture.h"

namespace pixelvane {

// Writes the whole script of `picture` to `script`: the opening, every pixel's
// group through the conversion pass, and the closing. Returns whether the
// alpha switch was set.
bool writeImageScript(const Picture& picture, BufferedWriter& script, PassProgress& progress,
                      std::string_view lineBreak = kHostLineBreak);

struct ScriptFileResult {
  bool written = false;    // the script is complete under its name
  bool drawalpha = false;  // the script sets the alpha switch
  std::string problem;     // why it was not written, in words; empty when it was
};

// Writes the script of `picture` to `target` the safe way: into a temporary
// file beside it, flushed to the disk and moved over the target only when
// complete. On failure the target is untouched.
ScriptFileResult writeScriptFile(const Picture& picture, const std::filesystem::path& target,
                                 PassProgress& progress);

}  // namespace pixelvane
