/*
 * Takes one picture from its announced size to a written script and stops at the first step that
 * refuses it, leaving the reason in the conversion's `failure`. With a sink, a source that opens
 * rows and no size bound, the rows are offered to the sink first. Otherwise, or when the sink
 * declines them, the whole picture is loaded, prepared and then written.
 */
#include "picture_conversion.h"

#include <utility>

#include "size_advice.h"

namespace pixelvane {

namespace {

// What became of a conversion whose script was written as its rows came.
Conversion streamedConversion(const RowSource& rows, SinkResult sunk, const Scaling& scaling) {
  Conversion conversion;
  if (sunk.rowsFailed) {
    // The words of the whole load's refusal, as preparePicture() gives them.
    conversion.loaded = rows.failure();
    conversion.prepared = preparePicture(conversion.loaded, scaling);
    conversion.failure = conversion.prepared.failure;
    return conversion;
  }
  // Set before the failure check, so that scriptSize() answers from `loadedSize` even when the
  // sink failed; `loaded` holds no picture here.
  conversion.streamed = true;
  conversion.prepared.loadedSize = {rows.width(), rows.height()};
  conversion.drawAlpha = sunk.drawAlpha;
  if (sunk.failure) {
    conversion.failure = std::move(sunk.failure);
    return conversion;
  }
  conversion.bytes = sunk.bytes;
  return conversion;
}

}  // namespace

Conversion convertPicture(const PictureSource& source, const Scaling& scaling, ScriptSink* sink,
                          PassProgress& progress,
                          const std::function<void(const std::string&)>& warn) {
  Conversion conversion;
  conversion.failure = neverLoadingPicture(source.announced, scaling);
  if (conversion.failure) return conversion;
  if (sink != nullptr && source.openRows && !scaling.bound) {
    OpenedRows opened = source.openRows();
    if (!opened.rows) {
      conversion.loaded = std::move(opened.whole);
    } else if (std::optional<SinkResult> streamed = sink->writeRows(*opened.rows, progress)) {
      return streamedConversion(*opened.rows, std::move(*streamed), scaling);
    } else {
      // The sink declined and left the rows untouched, so the whole picture can still be read from
      // them.
      conversion.loaded = opened.rows->readWhole();
    }
  } else {
    conversion.loaded = source.load();
  }
  // Checked ahead of preparePicture(), which would word a failed load from the reader's reason
  // instead.
  if (conversion.loaded.code == LoadCode::CannotOpen) {
    conversion.failure = Failure{"cannot open it for reading"};
    return conversion;
  }
  conversion.prepared = preparePicture(conversion.loaded, scaling);
  if (conversion.prepared.failure) {
    conversion.failure = conversion.prepared.failure;
    return conversion;
  }
  if (!conversion.prepared.warning.empty()) warn(conversion.prepared.warning);
  if (sink == nullptr) return conversion;
  const Picture& picture = conversion.picture();
  SinkResult sunk = sink->write(picture, progress);
  conversion.drawAlpha = sunk.drawAlpha;
  // A script past the game's limit comes back without a `failure` from the sink, so its reason is
  // worded here from the picture's size and the script's length.
  if (sunk.pastGameLimit) {
    conversion.failure =
        Failure{pastGameLimitReason({picture.width(), picture.height()}, *sunk.pastGameLimit)};
    return conversion;
  }
  if (sunk.failure) {
    conversion.failure = std::move(sunk.failure);
    return conversion;
  }
  conversion.bytes = sunk.bytes;
  return conversion;
}

}  // namespace pixelvane
