/*
 * Writes a script to a file or to a stream of bytes and reports both outcomes in the same form.
 * The file sink leaves the writing to the script file's writers and translates their result. The
 * stream sink counts the bytes as its buffer hands them on, so its total is complete only after
 * the flush.
 */
#include "script_sink.h"

#include <system_error>

#include "buffered_writer.h"
#include "line_break.h"
#include "script_writer.h"

namespace pixelvane {

SinkResult ScriptFileSink::write(const Picture& picture, PassProgress& progress) {
  return resultOf(writeScriptFile(picture, path_, progress, UnstartedScript::SkipConversion,
                                  ScriptPastGameLimit::Refuse, draining_));
}

std::optional<SinkResult> ScriptFileSink::writeRows(RowSource& rows, PassProgress& progress) {
  const std::optional<ScriptFileResult> result = writeScriptFileFromRows(rows, path_, progress, draining_);
  // An empty result is passed on as it is; convertPicture() then reads the whole picture and calls
  // write().
  if (!result) return std::nullopt;
  if (result->rowsFailed) {
    SinkResult sunk;
    sunk.rowsFailed = true;
    return sunk;
  }
  return resultOf(*result);
}

SinkResult ScriptFileSink::resultOf(const ScriptFileResult& result) const {
  SinkResult sunk;
  sunk.drawAlpha = result.drawAlpha;
  if (result.refused) {
    sunk.pastGameLimit = result.pastGameLimit;
    return sunk;
  }
  if (result.failure) {
    const std::string& reason = result.failure->reason;
    // With the name "a.cfg" and the reason "disk full" this gives "cannot write a.cfg: disk full";
    // without a reason it ends after the name.
    sunk.failure = Failure{"cannot write " + shownName_ + (reason.empty() ? "" : ": " + reason)};
    return sunk;
  }
  // The error code keeps a failed size lookup from throwing: the script still counts as written,
  // only its length stays unknown.
  std::error_code error;
  const std::uintmax_t bytes = std::filesystem::file_size(path_, error);
  if (!error) sunk.bytes = bytes;
  return sunk;
}

SinkResult ScriptStreamSink::write(const Picture& picture, PassProgress& progress) {
  std::uint64_t bytes = 0;
  BufferedWriter script([&](const char* data, std::size_t size) {
    bytes += size;
    return write_({data, size});
  });
  // Nothing is written of a script the game could not load.
  const LoadableScript loadable =
      writeScriptTheGameLoads(picture, script, progress, hostLineBreak());
  SinkResult sunk;
  sunk.drawAlpha = loadable.drawAlpha;
  if (loadable.pastGameLimit) {
    sunk.pastGameLimit = loadable.pastGameLimit;
    return sunk;
  }
  // Sends on what the buffer still holds, so it has to come before `bytes` is reported.
  if (!script.flush()) {
    sunk.failure = Failure{{}, FailureKind::AlreadyTold};  // told by `write`
    return sunk;
  }
  sunk.bytes = bytes;
  return sunk;
}

}  // namespace pixelvane
