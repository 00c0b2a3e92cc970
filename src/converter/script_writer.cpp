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
  // The pass runs even when the temporary file could not be created: the
  // console then shows the same label, progress and messages as for any
  // other picture, and the failure is told once, at the end, by the one
  // "Failed to write file!" line that every failed write gets.
  const bool created = file.create();
  BufferedWriter script(
      [&file](const char* data, std::size_t size) { return file.write(data, size); });
  ScriptFileResult result;
  result.drawalpha = writeImageScript(picture, script, progress);
  result.written = created && script.flush() && file.commit();
  return result;
}
