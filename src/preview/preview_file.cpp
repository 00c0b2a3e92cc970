/*
 * Names a script's preview and writes it by streaming the encoder's output into an atomic file,
 * which is committed only once the whole PNG has been accepted.
 */
#include "preview_file.h"

#include <optional>
#include <string>
#include <utility>

#include "atomic_file.h"
#include "png_encoder.h"

namespace pixelvane {

std::filesystem::path previewNameFor(const std::filesystem::path& script) {
  std::filesystem::path name = script;
  // Only a final, lower-case ".cfg" is dropped: "a.b.cfg" gives "a.b.preview.png", but "a.CFG"
  // gives "a.CFG.preview.png".
  if (name.extension() == ".cfg") name.replace_extension();
  name += ".preview.png";
  return name;
}

PreviewFileResult writePreviewFile(const Picture& picture, const std::filesystem::path& target) {
  PreviewFileResult result;
  AtomicFile file(target);
  if (std::optional<Failure> unmade = file.create()) {
    result.failure = std::move(unmade);
    return result;
  }
  const std::optional<Failure> unencoded = preview_detail::encodePng(
      picture, picture.anyAlpha(),
      [&file](const char* data, std::size_t size) { return file.write(data, size); });
  if (!unencoded) {
    // The commit can still fail, so its outcome, not the encoder's, decides written().
    result.failure = file.commit();
    return result;
  }
  // A refused write is the file's to tell; otherwise the codec's.
  std::string reason = file.failure() ? file.failure()->reason : unencoded->reason;
  if (reason.empty()) reason = "the PNG could not be encoded";
  result.failure = Failure{std::move(reason)};
  return result;
}

}  // namespace pixelvane
