#include "script_writer.h"

#include <optional>
#include <utility>

#include "atomic_file.h"
#include "conversion_pass.h"
#include "image_script.h"
#include "line_break.h"
#include "script_plan.h"

namespace pixelvane {

ScriptPlan planScript(const Picture& picture, std::string_view lineBreak,
                      const BlockLimits& limits) {
  // One scan finds the alpha switch and the groups' length, so the data
  // line's form and the script's length are known before its first byte.
  const PictureScan scan = scanPicture(picture);
  DataLineForm form = dataLineForm(picture, scan.groupBytes, limits);
  std::optional<std::uint64_t> pastLimit = lengthPastGameLimit(picture, scan, form, lineBreak);
  return {scan, std::move(form), pastLimit};
}

void writePlannedScript(const Picture& picture, const ScriptPlan& plan, BufferedWriter& script,
                        PassProgress& progress, std::string_view lineBreak) {
  script.write(scriptOpening(picture.width(), plan.scan.drawAlpha, lineBreak, plan.form));
  runConversionPass(picture, script, progress, plan.form);
  script.write(plan.form.closing());
}

bool writeImageScript(const Picture& picture, BufferedWriter& script, PassProgress& progress,
                      std::string_view lineBreak, const BlockLimits& limits) {
  const ScriptPlan plan = planScript(picture, lineBreak, limits);
  writePlannedScript(picture, plan, script, progress, lineBreak);
  return plan.scan.drawAlpha;
}

bool writeImageScript(const Picture& picture, BufferedWriter& script, PassProgress& progress,
                      std::string_view lineBreak) {
  return writeImageScript(picture, script, progress, lineBreak, kGameBlockLimits);
}

LoadableScript writeScriptTheGameLoads(const Picture& picture, BufferedWriter& script,
                                       PassProgress& progress, std::string_view lineBreak) {
  const ScriptPlan plan = planScript(picture, lineBreak);
  if (!plan.pastGameLimit) writePlannedScript(picture, plan, script, progress, lineBreak);
  return {plan.scan.drawAlpha, plan.pastGameLimit};
}

ScriptFileResult writeScriptFile(const Picture& picture, const std::filesystem::path& target,
                                 PassProgress& progress, UnstartedScript unstarted,
                                 ScriptPastGameLimit pastGameLimit) {
  const ScriptPlan plan = planScript(picture, hostLineBreak());
  ScriptFileResult result;
  result.pastGameLimit = plan.pastGameLimit;
  if (plan.pastGameLimit && pastGameLimit == ScriptPastGameLimit::Refuse) {
    result.refused = true;
    return result;
  }
  AtomicFile file(target);
  // The buffer is had before the temporary file exists: when there is no
  // memory for it, nothing is left on the disk to remove.
  BufferedWriter script(
      [&file](const char* data, std::size_t size) { return file.write(data, size); });
  // For the dialogue the pass runs even when the temporary file could not be
  // created: the console then shows the same label, progress and messages as
  // for any other picture, and the failure is told once, at the end, by the
  // one "Failed to write file!" line that every failed write gets.
  std::optional<Failure> unmade = file.create();
  if (unmade && unstarted == UnstartedScript::SkipConversion) {
    result.failure = std::move(unmade);
    return result;
  }
  writePlannedScript(picture, plan, script, progress, hostLineBreak());
  result.drawAlpha = plan.scan.drawAlpha;
  // A failed flush is the file's write failing: the file keeps why.
  if (unmade) {
    result.failure = std::move(unmade);
  } else if (!script.flush()) {
    result.failure = file.failure();
  } else {
    result.failure = file.commit();
  }
  return result;
}

}  // namespace pixelvane
