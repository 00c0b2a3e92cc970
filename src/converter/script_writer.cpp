#include "script_writer.h"

#include "atomic_file.h"

bool writeImageScript(const Bitmap& picture, BufferedWriter& script, PassProgress& progress,
                      std::string_view lineBreak) {
  const bool drawalpha = pictureHasAlpha(picture);
  script.write(scriptOpening(picture.width(), drawalpha, lineBreak));
  runConversionPass(picture, script, progress);
  script.write(scriptClosing);
  return drawalpha;
}

ScriptFileResult writeScriptFile(const Bitmap& picture, const std::filesystem::path& target,
                                 PassProgress& progress) {
  AtomicFile file(target);
  // The pass runs even when the temporary file could not be created, so the
  // progress is shown as for any other picture; the failure is told at the end.
  const bool created = file.create();
  BufferedWriter script(
      [&file](const char* data, std::size_t size) { return file.write(data, size); });
  ScriptFileResult result;
  result.drawalpha = writeImageScript(picture, script, progress);
  result.written = created && script.flush() && file.commit();
  if (!result.written) result.problem = file.problem();
  return result;
}
