#include "picture_conversion.h"

#include <utility>

#include "size_advice.h"

namespace pixelvane {

Conversion convertPicture(const PictureSource& source, const Scaling& scaling, ScriptSink* sink,
                          PassProgress& progress,
                          const std::function<void(const std::string&)>& warn) {
  Conversion conversion;
  conversion.failure = neverLoadingPicture(source.announced, scaling);
  if (conversion.failure) return conversion;
  conversion.loaded = source.load();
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
