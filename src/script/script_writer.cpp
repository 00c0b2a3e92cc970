#include "script_writer.h"

#include "atomic_file.h"
#include "conversion_pass.h"
#include "image_script.h"
#include "line_break.h"

namespace pixelvane {

bool writeImageScript(const Picture& picture, BufferedWriter& script, PassProgress& progress,
                      std::string_view lineBreak, const BlockLimits& limits) {
  // One scan finds the alpha switch and the groups' length, so the data
  // line's form is known before its first byte.
  const PictureScan scan = scanPicture(picture);
  const DataLineForm form = dataLineForm(picture, scan.groupBytes, limits);
  script.write(scriptOpening(picture.width(), scan.drawAlpha, lineBreak, form));
  runConversionPass(picture, script, progress, form);
  script.write(form.closing());
  return scan.drawAlpha;
}

bool writeImageScript(const Picture& picture, BufferedWriter& script, PassProgress& progress,
                      std::string_view lineBreak) {
  return writeImageScript(picture, script, progress, lineBreak, kGameBlockLimits);
}

ScriptFileResult writeScriptFile(const Picture& picture, const std::filesystem::path& target,
                                 PassProgress& progress, UnstartedScript unstarted) {
  AtomicFile file(target);
  // The buffer is had before the temporary file exists: when there is no
  // memory for it, nothing is left on the disk to remove.
  BufferedWriter script(
      [&file](const char* data, std::size_t size) { return file.write(data, size); });
  // For the dialogue the pass runs even when the temporary file could not be
  // created: the console then shows the same label, progress and messages as
  // for any other picture, and the failure is told once, at the end, by the
  // one "Failed to write file!" line that every failed write gets.
  const bool created = file.create();
  ScriptFileResult result;
  if (!created && unstarted == UnstartedScript::skipConversion) {
    result.failure = WriteFailure{file.problem()};
    return result;
  }
  result.drawAlpha = writeImageScript(picture, script, progress, hostLineBreak());
  if (!(created && script.flush() && file.commit())) result.failure = WriteFailure{file.problem()};
  return result;
}

}  // namespace pixelvane
