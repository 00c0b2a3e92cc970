// The preview: a PNG picture of exactly what a script holds, written beside
// it, so that a player sees what the game will draw before copying it.
#pragma once

#include <filesystem>
#include <optional>

#include "picture.h"
#include "failure.h"

namespace pixelvane {

// The name of the preview of the script `script`: "NAME.cfg" gives
// "NAME.preview.png" in the same folder; a name without ".cfg" gets
// ".preview.png" added.
std::filesystem::path previewNameFor(const std::filesystem::path& script);

struct [[nodiscard]] PreviewFileResult {
  std::optional<Failure> failure;  // why it was not written; none when it was

  // The preview is complete under its name.
  bool written() const { return !failure; }
};

// Writes the preview of `picture`, the picture a script is written from, to
// `target`: red, green and blue as the script has them; alpha as the
// script's when it has the alpha line (any pixel has an Alpha other than 0),
// opaque otherwise, as the game draws it. Written the safe way, into a
// temporary file that is flushed and moved over the target when complete;
// on failure the target is untouched.
PreviewFileResult writePreviewFile(const Picture& picture, const std::filesystem::path& target);

}  // namespace pixelvane
