#include "script_writer.h"

#include <climits>
#include <optional>
#include <span>
#include <utility>

#include "atomic_file.h"
#include "conversion_pass.h"
#include "guessed_form.h"
#include "image_script.h"
#include "line_break.h"
#include "read_ahead.h"
#include "row_measure.h"
#include "script_plan.h"

namespace pixelvane {

namespace {

std::uint64_t pixelsOf(int width, int height) {
  return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
}

// The bands in the ring of a streamed script: one being written, one being
// decoded, and one ready between them, so that neither thread waits for
// the other's every band.
constexpr int kStreamBands = 3;

}  // namespace

BufferedWriter scriptFileBuffer(AtomicFile& file, Draining draining, std::size_t capacity) {
  return BufferedWriter(
      [&file](const char* data, std::size_t size) { return file.write(data, size); }, capacity,
      draining);
}

ScriptPlan planScript(const Picture& picture, std::string_view lineBreak,
                      const BlockLimits& limits) {
  // One scan finds the alpha switch and the groups' length, so the data
  // line's form and the script's length are known before its first byte.
  const PictureScan scan = scanPicture(picture);
  DataLineForm form = dataLineForm(picture, scan.groupBytes, limits);
  std::optional<std::uint64_t> pastLimit = lengthPastGameLimit(picture, scan, form, lineBreak);
  return {scan, std::move(form), pastLimit};
}

ScriptPlan planMeasuredScript(const PictureScan& scan, std::optional<std::uint64_t> blocks,
                              const BlockLimits& limits) {
  return {scan, dataLineForm(scan.groupBytes, blocks, limits), std::nullopt};
}

std::optional<ScriptPlan> planOpaqueScript(int width, int height, std::string_view lineBreak,
                                           const BlockLimits& limits) {
  const std::uint64_t pixels =
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  std::optional<DataLineForm> form = opaqueDataLineForm(pixels, limits);
  if (!form || !opaqueScriptLoads(width, pixels, *form, lineBreak)) return std::nullopt;
  return ScriptPlan{PictureScan{}, std::move(*form), std::nullopt};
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

namespace {

// Puts a script whose last byte has been written to `script` in place of
// any old one. A failed flush is the file's write failing: the file keeps why.
std::optional<Failure> finishScript(BufferedWriter& script, AtomicFile& file) {
  if (!script.flush()) return file.failure();
  return file.commit();
}

}  // namespace

ScriptFileResult writeScriptFile(const Picture& picture, const std::filesystem::path& target,
                                 PassProgress& progress, UnstartedScript unstarted,
                                 ScriptPastGameLimit pastGameLimit, Draining draining) {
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
  BufferedWriter script = scriptFileBuffer(file, draining);
  // For the dialogue the pass runs even when the temporary file could not be
  // created: the console then shows the same label, progress and messages as
  // for any other picture, and the failure is told once, at the end, by the
  // one "Failed to write file!" line that every failed write gets.
  std::optional<Failure> unmade = file.create();
  if (unmade && unstarted == UnstartedScript::SkipConversion) {
    result.failure = std::move(unmade);
    return result;
  }
  script.expect(plan.scan.groupBytes);
  writePlannedScript(picture, plan, script, progress, hostLineBreak());
  result.drawAlpha = plan.scan.drawAlpha;
  result.failure = unmade ? std::move(unmade) : finishScript(script, file);
  return result;
}

namespace {

// The plan of a script of rows whose size leaves its opening open, from a
// first pass over them; nothing, with the rows untouched, where the two
// steps are to write it: the script could be past the game's load limit,
// or the rows cannot start over. `failed` is set, with nothing returned,
// when the first pass could not decode the rows.
std::optional<ScriptPlan> measuredPlan(RowSource& rows, const BlockLimits& limits, int bandRows,
                                       std::size_t partPixels, bool& failed) {
  const std::uint64_t pixels =
      static_cast<std::uint64_t>(rows.width()) * static_cast<std::uint64_t>(rows.height());
  // The two steps tell the length of a script past the limit before any
  // file is made; within reach of it they keep the script.
  if (!anyScriptLoads(rows.width(), pixels, hostLineBreak(), limits) || !rows.restart()) {
    return std::nullopt;
  }
  const std::optional<RowMeasure> measure =
      measureRows(rows, bandRows, kStreamBands, limits, partPixels);
  if (!measure || !rows.restart()) {
    failed = true;
    return std::nullopt;
  }
  return planMeasuredScript(measure->scan, measure->blocks, limits);
}

// The plan of a script of rows from their source's forecast, where it
// settles the opening: the script within the game's load limit whatever its
// groups, and a groups' length that leaves the nesting of a concat closed.
// Nothing otherwise.
std::optional<ScriptPlan> forecastPlan(const RowsForecast& forecast, int width,
                                       std::uint64_t pixels, const BlockLimits& limits) {
  if (!anyScriptLoads(width, pixels, hostLineBreak(), limits) ||
      concatNestingOpen(forecast.valueTextBytes, limits)) {
    return std::nullopt;
  }
  return planMeasuredScript({forecast.alpha, forecast.valueTextBytes}, std::nullopt, limits);
}

// How the script of rows is planned.
struct RowsPlan {
  std::optional<ScriptPlan> plan;  // none for the two steps
  bool forecastPlanned = false;    // by the source's forecast
  bool early = false;              // by its early forecast, before its rows are counted
  bool measured = false;           // by a first pass over the rows
  bool failed = false;             // the first pass could not decode the rows
};

// The lower of the two levels of nesting that opaque rows may take, where
// their size leaves only that open and their script is within the game's
// load limit at the deeper one; nothing elsewhere.
std::optional<std::size_t> guessableNesting(const RowSource& rows, const BlockLimits& limits) {
  if (rows.mayHaveAlpha()) return std::nullopt;
  const int width = rows.width();
  const std::uint64_t pixels =
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(rows.height());
  const std::optional<std::size_t> lower = opaqueNestingStep(pixels, limits);
  if (!lower ||
      !opaqueScriptLoads(width, pixels, DataLineForm::concat(*lower + 1, limits.concatBlock),
                         hostLineBreak())) {
    return std::nullopt;
  }
  return lower;
}

// Whether opaque rows may take one block or a concat, as their size leaves
// open, their script within the game's load limit either way.
bool guessableConcat(const RowSource& rows, const BlockLimits& limits) {
  if (rows.mayHaveAlpha()) return false;
  const int width = rows.width();
  const std::uint64_t pixels =
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(rows.height());
  return opaqueBlockOrConcatOpen(pixels, limits) &&
         opaqueScriptLoads(width, pixels, DataLineForm::concat(0, limits.concatBlock),
                           hostLineBreak());
}

RowsPlan rowsPlan(RowSource& rows, const std::optional<RowsForecast>& forecast,
                  const BlockLimits& limits, int bandRows, std::size_t partPixels) {
  RowsPlan chosen;
  if (!rows.mayHaveAlpha()) {
    chosen.plan = planOpaqueScript(rows.width(), rows.height(), hostLineBreak(), limits);
    if (chosen.plan) return chosen;
  }
  // A source that tells its rows before decoding them may be planned by
  // that; the rows written must then give the same, and the source must
  // still tell the same after them.
  if (forecast) {
    chosen.plan =
        forecastPlan(*forecast, rows.width(), pixelsOf(rows.width(), rows.height()), limits);
    chosen.forecastPlanned = chosen.plan.has_value();
    return chosen;
  }
  // Where the size leaves the opening open, a first pass over the rows
  // settles it, and the second must find the same.
  chosen.measured = true;
  chosen.plan = measuredPlan(rows, limits, bandRows, partPixels, chosen.failed);
  return chosen;
}

// Whether the rows `pass` has written fit the opening of `plan`: their
// groups' length (which chose between one block and a concat), their alpha
// (found where `lookForAlpha`), and the nesting their blocks need are the
// plan's.
bool rowsFitPlan(const ConversionPass& pass, const ScriptPlan& plan, bool lookForAlpha,
                 bool alphaFound) {
  return alphaFound == (plan.scan.drawAlpha || !lookForAlpha) &&
         pass.groupBytes() == plan.scan.groupBytes &&
         concatNesting(pass.blocks()) == plan.form.nesting();
}

// Whether two forms write the same texts around and between their blocks.
bool sameForm(const DataLineForm& one, const DataLineForm& other) {
  return one.opening() == other.opening() && one.closing() == other.closing() &&
         one.blockLimit() == other.blockLimit() && one.nesting() == other.nesting();
}

// The plan that the forecast of rows planned by their early forecast, as
// `plan`, gives now that they are counted, where it has the same opening;
// nothing where it has another, or the rows no longer forecast.
std::optional<ScriptPlan> countedPlanHolds(const RowSource& rows, const ScriptPlan& plan,
                                           const BlockLimits& limits) {
  const std::optional<RowsForecast> forecast = rows.forecast();
  if (!forecast) return std::nullopt;
  std::optional<ScriptPlan> counted =
      forecastPlan(*forecast, rows.width(), pixelsOf(rows.width(), rows.height()), limits);
  if (!counted || counted->scan.drawAlpha != plan.scan.drawAlpha ||
      !sameForm(counted->form, plan.form)) {
    return std::nullopt;
  }
  return counted;
}

// Writes every band `ahead` gives of `rows` through `pass`, the second
// pass after a first that made `plan` when `measured`, and then checks the
// rows against it (rowsFitPlan), looking for alpha where `lookForAlpha`.
// False as soon as a pixel has alpha the plan has no switch for, and, when
// `measured`, where the rows do not fit the plan at the end. `alphaFound`
// tells whether any pixel had alpha. A pass started before the rows' height
// was known learns it as soon as the rows know it; rows planned by their
// early forecast (`early`, with its limits) are then given up at once,
// false, where the forecast of their count plans another opening.
bool writeBands(ReadAhead& ahead, ConversionPass& pass, BufferedWriter& script,
                const ScriptPlan& plan, bool lookForAlpha, bool measured, const RowSource& rows,
                const BlockLimits* early, bool& alphaFound) {
  alphaFound = !lookForAlpha;
  for (std::span<const Pixel> band = ahead.next(); !band.empty(); band = ahead.next()) {
    if (!alphaFound && anyAlpha(band)) {
      alphaFound = true;
      if (!plan.scan.drawAlpha) return false;
    }
    pass.writeRows(band);
    if (!pass.heightKnown() && rows.heightKnown()) {
      pass.learnHeight(rows.height());
      if (early != nullptr && !countedPlanHolds(rows, plan, *early)) return false;
    }
    script.offer();
  }
  if (!pass.heightKnown() && !ahead.failed()) pass.learnHeight(rows.height());
  return !measured || rowsFitPlan(pass, plan, lookForAlpha, alphaFound);
}

// Whether rows written by the plan of their early forecast, `plan`, fit
// the forecast they give now that they are all counted: it makes a plan of
// the same opening, and the rows fit that plan.
bool rowsFitTheirForecast(const RowSource& rows, const ConversionPass& pass, const ScriptPlan& plan,
                          const BlockLimits& limits, bool alphaFound) {
  const std::optional<ScriptPlan> counted = countedPlanHolds(rows, plan, limits);
  return counted && rowsFitPlan(pass, *counted, rows.mayHaveAlpha(), alphaFound);
}

// The plan of rows that are still being counted, by their early forecast,
// where it settles the opening; none otherwise.
RowsPlan earlyPlan(const RowSource& rows, const BlockLimits& limits) {
  RowsPlan chosen;
  if (const std::optional<EarlyForecast> early = rows.earlyForecast()) {
    chosen.plan = forecastPlan(early->likely, rows.width(), early->mostPixels, limits);
    chosen.early = chosen.plan.has_value();
  }
  return chosen;
}

// What rows written by `chosen` come to: they fit its plan; they are left
// to the two steps, as they do not fit the forecast they were planned by,
// or their source no longer forecasts the same; or they changed between
// two passes over them.
enum class RowsFit { Fit, TwoSteps, Changed };

RowsFit rowsFit(const RowSource& rows, const ConversionPass& pass, const RowsPlan& chosen,
                const std::optional<RowsForecast>& forecast, const BlockLimits& limits,
                bool matched, bool alphaFound) {
  if (forecast) return matched && rows.forecast() == forecast ? RowsFit::Fit : RowsFit::TwoSteps;
  if (chosen.early) {
    return matched && rowsFitTheirForecast(rows, pass, *chosen.plan, limits, alphaFound)
               ? RowsFit::Fit
               : RowsFit::TwoSteps;
  }
  return matched ? RowsFit::Fit : RowsFit::Changed;
}

// Where the script could not be started: a whole load would have told a
// broken picture before the script was ever started, so the rows are
// decoded to their end, to tell the same, unless a first pass has done so
// already. Nothing where the rows were not the whole load's after all, for
// the two steps.
std::optional<ScriptFileResult> unstartedScript(ReadAhead& ahead, const RowSource& rows,
                                                const RowsPlan& chosen,
                                                const std::optional<RowsForecast>& forecast,
                                                Failure unmade) {
  ScriptFileResult result;
  if (!chosen.measured) {
    while (!ahead.next().empty()) {
    }
    result.rowsFailed = ahead.failed();
  }
  if (result.rowsFailed) return result;
  if (chosen.early ? !rows.forecast() : rows.forecast() != forecast) return std::nullopt;
  result.failure = std::move(unmade);
  return result;
}

}  // namespace

std::optional<ScriptFileResult> writeScriptFileFromRows(
    RowSource& rows, const std::filesystem::path& target, PassProgress& progress,
    const BlockLimits& limits, int bandRows, std::size_t partPixels, std::size_t bufferBytes,
    Draining draining) {
  const int width = rows.width();
  ScriptFileResult result;
  // Rows that are still being counted are planned by their early forecast
  // where it settles the opening, and written before their height is known.
  RowsPlan chosen = earlyPlan(rows, limits);
  const int height = chosen.early ? 0 : rows.height();
  const std::optional<RowsForecast> forecast = chosen.early ? std::nullopt : rows.forecast();
  // Opaque rows whose size leaves only the nesting open are read once, the
  // opening guessed and put right where it was wrong.
  if (!forecast && !chosen.early) {
    if (const std::optional<std::size_t> lower = guessableNesting(rows, limits)) {
      return writeScriptGuessingNesting(rows, target, progress, limits, bandRows, *lower,
                                        {bufferBytes, draining});
    }
    if (guessableConcat(rows, limits)) {
      return writeScriptGuessingConcat(rows, target, progress, limits, bandRows,
                                       {bufferBytes, draining});
    }
  }
  if (!chosen.early) chosen = rowsPlan(rows, forecast, limits, bandRows, partPixels);
  if (chosen.failed) {
    result.rowsFailed = true;
    return result;
  }
  const std::optional<ScriptPlan>& plan = chosen.plan;
  if (!plan) return std::nullopt;
  AtomicFile file(target);
  BufferedWriter script = scriptFileBuffer(file, draining, bufferBytes);
  // Declared after the file and its buffer, so that its thread has stopped
  // before either goes, on every way out.
  ReadAhead ahead(rows, bandRows, kStreamBands);
  if (std::optional<Failure> unmade = file.create()) {
    return unstartedScript(ahead, rows, chosen, forecast, std::move(*unmade));
  }
  const bool drawAlpha = plan->scan.drawAlpha;
  if (chosen.early) {
    script.expect(plan->scan.groupBytes);
  } else {
    expectGroupsOf(script, width, height);
  }
  script.write(scriptOpening(width, drawAlpha, hostLineBreak(), plan->form));
  ConversionPass pass(script, progress, plan->form, width, height);
  const bool checked = chosen.measured || chosen.forecastPlanned || chosen.early;
  const bool lookForAlpha = checked && rows.mayHaveAlpha();
  bool alphaFound = false;
  const bool matched =
      writeBands(ahead, pass, script, *plan, lookForAlpha, checked && !chosen.early, rows,
                 chosen.early ? &limits : nullptr, alphaFound);
  // The temporary file goes with `file`, and any old script stays.
  if (ahead.failed()) {
    result.rowsFailed = true;
    return result;
  }
  // Rows that do not fit a forecast, or that the source no longer
  // forecasts, are written again in the two steps.
  switch (rowsFit(rows, pass, chosen, forecast, limits, matched, alphaFound)) {
    case RowsFit::Fit:
      break;
    case RowsFit::TwoSteps:
      return std::nullopt;
    case RowsFit::Changed:
      rows.noteChanged();
      result.rowsFailed = true;
      return result;
  }
  result.drawAlpha = drawAlpha;
  script.write(plan->form.closing());
  result.failure = finishScript(script, file);
  return result;
}

std::optional<ScriptFileResult> writeScriptFileFromRows(RowSource& rows,
                                                        const std::filesystem::path& target,
                                                        PassProgress& progress, Draining draining) {
  return writeScriptFileFromRows(
      rows, target, progress, kGameBlockLimits,
      ReadAhead::bandRowsFor(rows.width(), rows.heightKnown() ? rows.height() : INT_MAX),
      kMeasurePartPixels, BufferedWriter::kDefaultCapacity, draining);
}

}  // namespace pixelvane
