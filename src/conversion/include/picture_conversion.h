// The conversion of one picture, the same for both of the command line's
// ways in: load it, make it ready (refused, or scaled down), write its
// script into a sink, and say what became of it. Refused before it is
// loaded when its headers announce a picture no script of which could load.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "failure.h"
#include "load_result.h"
#include "pass_progress.h"
#include "picture_preparation.h"
#include "picture_size.h"
#include "row_source.h"
#include "script_sink.h"

namespace pixelvane {

struct [[nodiscard]] Conversion {
  // Why the picture was not converted, the words after "not converted: ";
  // of kind AlreadyTold when the sink has told its own failure. None when it
  // was converted.
  std::optional<Failure> failure;
  LoadResult loaded;                   // its picture as the script has it, scaled
  PreparedPicture prepared;            // for the line's summary
  bool drawAlpha = false;              // the script sets the alpha switch
  std::optional<std::uint64_t> bytes;  // the script's length, when it can be told
  // The script was written as the rows were decoded: the picture was never
  // whole in memory, and `loaded` holds none.
  bool streamed = false;

  bool converted() const { return !failure; }
  // Not for a streamed conversion.
  const Picture& picture() const { return loaded.picture; }
  // The size of the picture the script holds, streamed or not.
  PictureSize scriptSize() const {
    if (streamed) return prepared.loadedSize;
    return {loaded.picture.width(), loaded.picture.height()};
  }
};

// How the picture is had: what its headers announce, looked at before, and
// its load. With `openRows`, its load with the rows handed over as they are
// decoded where the reader can, for a sink that writes them as they come.
struct PictureSource {
  AnnouncedSize announced;
  std::function<LoadResult()> load;
  std::function<OpenedRows()> openRows;
};

// Converts the picture into `sink`; without a sink (an image script of which
// only the preview is asked) it is loaded and made ready alone. A warning
// for a picture read in part, or of an animation, goes to `warn` once the
// picture is ready, before its script is written. A failure thrown (no
// memory, say) goes on to the caller. When the source opens rows, there is
// no size bound and the sink writes the rows as they come, the picture is
// never whole in memory (Conversion::streamed); the script and every word
// said are those of the conversion of the whole picture.
Conversion convertPicture(const PictureSource& source, const Scaling& scaling, ScriptSink* sink,
                          PassProgress& progress,
                          const std::function<void(const std::string&)>& warn);

}  // namespace pixelvane
