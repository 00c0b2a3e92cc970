// Where a converted picture's script goes: a script file, written the safe
// way, or a stream of bytes such as standard output.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "failure.h"
#include "pass_progress.h"
#include "picture.h"
#include "row_source.h"
#include "script_writer.h"

namespace pixelvane {

// What a sink did with a script.
struct [[nodiscard]] SinkResult {
  bool drawAlpha = false;  // the script sets the alpha switch
  // The script's length when the game could not load it: then nothing was
  // written, and no file made.
  std::optional<std::uint64_t> pastGameLimit;
  // Why the script was not written, in words for the picture's line; of
  // kind AlreadyTold when the sink has told it itself (a failed standard
  // output).
  std::optional<Failure> failure;
  std::optional<std::uint64_t> bytes;  // the script's length, when it can be told
  // From writeRows(): the rows failed to decode on the way, and nothing was
  // written; the rows' failure() tells why.
  bool rowsFailed = false;
};

class ScriptSink {
 public:
  ScriptSink() = default;
  ScriptSink(const ScriptSink&) = delete;
  ScriptSink& operator=(const ScriptSink&) = delete;
  virtual ~ScriptSink() = default;

  // Writes the script of `picture`, unless the game could not load it.
  virtual SinkResult write(const Picture& picture, PassProgress& progress) = 0;

  // Writes the script of the picture `rows` decode while they decode, where
  // the sink can and the script's opening is settled before its first byte
  // (by the picture's size, or by a first pass over rows that can start
  // over); the bytes are those write() would write of the whole picture.
  // Nothing, with the rows untouched, where it does not.
  virtual std::optional<SinkResult> writeRows(RowSource& rows, PassProgress& progress) {
    static_cast<void>(rows);
    static_cast<void>(progress);
    return std::nullopt;
  }

 protected:
  ScriptSink(ScriptSink&&) = default;
  ScriptSink& operator=(ScriptSink&&) = default;
};

// The script file at `path`, named `shownName` in the words of a failure.
// A script that cannot even be started is not converted.
class ScriptFileSink final : public ScriptSink {
 public:
  // The script's buffers drained as `draining` says (writeScriptFile()).
  ScriptFileSink(std::filesystem::path path, std::string shownName,
                 Draining draining = Draining::Aside)
      : path_(std::move(path)), shownName_(std::move(shownName)), draining_(draining) {}
  SinkResult write(const Picture& picture, PassProgress& progress) override;
  std::optional<SinkResult> writeRows(RowSource& rows, PassProgress& progress) override;

 private:
  // The sink's words for what the script file's writer did.
  SinkResult resultOf(const ScriptFileResult& result) const;

  std::filesystem::path path_;
  std::string shownName_;
  Draining draining_;
};

// The script's bytes handed to `write` as they come, with the host's line
// breaks, as a script file has them. `write` returns false once the bytes
// no longer go anywhere, and tells why itself.
class ScriptStreamSink final : public ScriptSink {
 public:
  using Write = std::function<bool(std::string_view)>;
  explicit ScriptStreamSink(Write write) : write_(std::move(write)) {}
  SinkResult write(const Picture& picture, PassProgress& progress) override;

 private:
  Write write_;
};

}  // namespace pixelvane
