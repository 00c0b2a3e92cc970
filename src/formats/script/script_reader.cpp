#include "script_reader.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "growing_picture.h"
#include "script_detail.h"
#include "script_parts.h"
#include "script_rows.h"
#include "script_text.h"

namespace pixelvane {

namespace {

using script_detail::PartReading;
using script_detail::ScriptCause;
using script_detail::ScriptCode;
using script_detail::ScriptFacts;
using script_detail::ScriptHead;
using script_detail::ScriptText;

// Whether `head` starts with `name` and a blank or '=' after it; with
// `orLineBreak`, a line break (LF or CR LF) after it too.
bool nameFollows(std::string_view head, std::string_view name, bool orLineBreak = false) {
  if (head.size() <= name.size() || !head.starts_with(name)) return false;
  const std::string_view rest = head.substr(name.size());
  const char next = rest.front();
  if (next == ' ' || next == '\t' || next == '=') return true;
  return orLineBreak && (next == '\n' || rest.starts_with("\r\n"));
}

ScriptCode readScript(ForwardReader& source, PartReading& how, ScriptFacts& facts,
                      Picture& picture) {
  ScriptText text(source);
  ScriptHead head;
  if (const ScriptCode code = script_detail::readScriptHead(text, head, facts);
      code != LoadCode::Complete) {
    return code;
  }
  // A file is read in parts on every core; a stream, or a data line the
  // parts do not read, in order from here.
  if (const FileRanges* file = source.file();
      file != nullptr && script_detail::readDataLineInParts(*file, text.offsetOf(text.begin()),
                                                            head, facts.maxPixels, how, picture)) {
    return LoadCode::Complete;
  }
  return script_detail::readDataLineInOrder(text, head, facts, picture);
}

}  // namespace

ScriptCode script_detail::readDataLineInOrder(ScriptText& text, const ScriptHead& head,
                                              ScriptFacts& facts, Picture& picture) {
  GrowingPicture pixels(head.width);
  std::uint64_t values = 0;
  if (const ScriptCode code = script_detail::readDataLine(text, head, pixels, values, facts);
      code != LoadCode::Complete) {
    return code;
  }
  const std::uint64_t rowValues = std::uint64_t{4} * static_cast<std::uint64_t>(head.width);
  if (values == 0 || values % rowValues != 0) {
    facts.result = ScriptCause::BadCount;
    facts.line = head.dataLine;
    facts.byte = 1;
    facts.detail = values == 0 ? std::string("the data line holds no values")
                               : "the data line holds " + std::to_string(values) +
                                     " values, not a whole number of rows of 4 x " +
                                     std::to_string(head.width);
    return facts.result;
  }
  // Rows never pass the limit, which fits an int.
  const auto height = static_cast<int>(values / rowValues);
  picture = pixels.finish(height);
  if (!head.drawAlpha) {
    // The game draws such a script without alpha, whatever its values say.
    clearAlpha(picture.pixels());
  }
  return LoadCode::Complete;
}

bool startsImageScript(std::span<const std::uint8_t> head) {
  const std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
  // A bare echo line is one too: it echoes nothing.
  return nameFollows(text, "echo", true) || nameFollows(text, "imgwidth");
}

LoadResult readImageScript(ForwardReader& source, const LoadOptions& options) {
  PartReading how;
  return script_detail::readImageScript(source, options, how);
}

LoadResult script_detail::readImageScript(ForwardReader& source, const LoadOptions& options,
                                          PartReading& how) {
  ScriptFacts facts;
  facts.maxPixels = std::min<std::uint64_t>(options.maxPixels, INT_MAX);
  return scriptLoad(options, facts,
                    [&](Picture& picture) { return readScript(source, how, facts, picture); });
}

OpenedRows readScriptRows(ForwardReader& source, const LoadOptions& options) {
  PartReading how;
  return script_detail::readScriptRows(source, options, how);
}

OpenedRows script_detail::readScriptRows(ForwardReader& source, const LoadOptions& options,
                                         const PartReading& how) {
  OpenedRows opened;
  ScriptFacts facts;
  facts.maxPixels = std::min<std::uint64_t>(options.maxPixels, INT_MAX);
  const FileRanges* file = source.file();
  auto text = std::make_unique<ScriptText>(source);
  ScriptHead head;
  std::optional<LoadResult> atOnce;
  LoadResult whole = scriptLoad(options, facts, [&](Picture& picture) -> ScriptCode {
    if (const ScriptCode code = readScriptHead(*text, head, facts); code != LoadCode::Complete) {
      return code;
    }
    // Rows are handed over where the line is long enough for parts, which
    // read it as a whole load does; a stream, or a short line, loads whole.
    if (file != nullptr) {
      if (std::optional<CountedLine> line =
              CountedLine::cut(*file, text->offsetOf(text->begin()), head, facts.maxPixels, how)) {
        auto rows =
            std::make_unique<ScriptRows>(std::move(text), head, facts, options, std::move(*line));
        if (!rows->readInOrderAtOnce()) {
          opened.rows = std::move(rows);
          return LoadCode::Complete;
        }
        // A line refused at once gives no rows, but the whole load.
        atOnce = rows->readWhole();
        return LoadCode::Complete;
      }
    }
    return readDataLineInOrder(*text, head, facts, picture);
  });
  if (!opened.rows) opened.whole = atOnce ? std::move(*atOnce) : std::move(whole);
  return opened;
}

}  // namespace pixelvane
