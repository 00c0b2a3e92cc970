/*
 * Decides whether a picture goes on to a script, and at what size. The announced size is judged
 * alone, before any decoding; after the load, a failed read becomes a reason, and a picture
 * outside its bound is replaced by a scaled one. The record kept of this holds the size before
 * scaling, which the summary later sets beside the picture's present size.
 */
#include "picture_preparation.h"

#include <algorithm>
#include <utility>

#include "conversion_summary.h"
#include "script_length.h"
#include "size_advice.h"

namespace pixelvane {

namespace {

// A reader's reason as one line, without a final line break.
std::string oneLine(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  // Final breaks are gone by now, so they leave no trailing spaces: "bad\nfile\n" becomes "bad
  // file".
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

}  // namespace

std::optional<Failure> neverLoadingPicture(AnnouncedSize announced, const Scaling& scaling) {
  // Any bound skips the check, since the announced size is then not necessarily the size the
  // script will have.
  if (scaling.bound || !neverLoads(announced.pixels())) return std::nullopt;
  return Failure{
      neverLoadsReason({static_cast<int>(announced.width), static_cast<int>(announced.height)})};
}

std::string loadWarning(const LoadResult& loaded) {
  if (loaded.frames > 1) return animationWarning(loaded.frames);
  return oneLine(loaded.reason);
}

PreparedPicture preparePicture(LoadResult& loaded, const Scaling& scaling) {
  PreparedPicture prepared;
  Picture& picture = loaded.picture;
  if (!loaded.loaded()) {
    const std::string said = oneLine(loaded.reason);
    prepared.failure = Failure{said.empty() ? "not a picture this program reads" : said};
    return prepared;
  }
  // Taken before the scaling below, which overwrites `picture` and with it the original size.
  prepared.loadedSize = {picture.width(), picture.height()};
  const PictureSize size = scaling.bound
                               ? fittedSize(picture.width(), picture.height(), *scaling.bound)
                               : prepared.loadedSize;
  // When the fitted size equals the loaded one, nothing is copied and `scaledWith` stays empty, so
  // the summary mentions no scaling.
  if (size != prepared.loadedSize) {
    std::optional<Picture> scaled = scalePicture(picture, size, scaling.filter);
    if (!scaled) {
      prepared.failure = Failure{"not enough memory to scale it"};
      return prepared;
    }
    picture = std::move(*scaled);
    prepared.scaledWith = scaling.filter;
  }
  prepared.warning = loadWarning(loaded);
  return prepared;
}

std::string preparedSummary(const PreparedPicture& prepared, const Picture& picture,
                            std::optional<std::uint64_t> scriptBytes) {
  std::optional<ScaledSize> scaled;
  if (prepared.scaledWith) {
    scaled = ScaledSize{picture.width(), picture.height(), scaleFilterName(*prepared.scaledWith)};
  }
  return conversionSummary(prepared.loadedSize.width, prepared.loadedSize.height, scriptBytes,
                           scaled);
}

}  // namespace pixelvane
