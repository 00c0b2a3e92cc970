// The one writer of image scripts: the dialogue and every other way of
// converting a picture go through it, so their scripts are the same.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "buffered_writer.h"
#include "failure.h"
#include "pass_progress.h"
#include "picture.h"
#include "row_source.h"

namespace pixelvane {

// The game keeps a string's length in a C int, and reads a script whole into
// one string before it runs it, so no script longer than this reaches it.
inline constexpr std::uint64_t kGameLoadLimit = 2147483647;

// Whether the game can load a script of `scriptBytes` bytes.
constexpr bool gameCanLoad(std::uint64_t scriptBytes) { return scriptBytes <= kGameLoadLimit; }

// Writes the whole script of `picture` to `script`: the opening, every pixel's
// group through the conversion pass, and the closing, with the game's own
// block limits. Returns whether the alpha switch was set.
bool writeImageScript(const Picture& picture, BufferedWriter& script, PassProgress& progress,
                      std::string_view lineBreak);

// What writeScriptTheGameLoads did.
struct LoadableScript {
  bool drawAlpha = false;  // the script sets the alpha switch
  // The script's length when the game could not load it: then nothing was written.
  std::optional<std::uint64_t> pastGameLimit;
};

// Writes the script as writeImageScript does, unless the game could not load
// it: the picture's one scan tells before the first byte.
LoadableScript writeScriptTheGameLoads(const Picture& picture, BufferedWriter& script,
                                       PassProgress& progress, std::string_view lineBreak);

struct [[nodiscard]] ScriptFileResult {
  bool drawAlpha = false;          // the script sets the alpha switch
  std::optional<Failure> failure;  // why it was not written; none when it was
  // Its length, when the game cannot load it.
  std::optional<std::uint64_t> pastGameLimit;
  // Not written for that reason, with ScriptPastGameLimit::Refuse.
  bool refused = false;
  // Not written because the picture's rows failed to decode on the way
  // (writeScriptFileFromRows): the rows' failure() tells why.
  bool rowsFailed = false;

  // The script is complete under its name.
  bool written() const { return !failure && !refused && !rowsFailed; }
};

// What writeScriptFile does when the script cannot even be started (its
// folder is missing or locked, the script is read-only): the dialogue still
// converts, so that the console shows what it shows for any other picture;
// the command line has nothing to gain from the pass.
enum class UnstartedScript { ConvertAnyway, SkipConversion };

// What writeScriptFile does with a script too long for the game to load: the
// dialogue writes it and says after "Done!" that the game cannot load it, so
// that its conversion reads as any other; the command line refuses it before
// any file is made.
enum class ScriptPastGameLimit { Write, Refuse };

// Writes the script of `picture` to `target` the safe way: into a temporary
// file beside it, flushed to the disk and moved over the target only when
// complete. On failure the target is untouched. Its buffers reach the file
// as `draining` says: on a thread of their own, for a conversion with
// processors to spare, or in turn, for one of many converted at once.
ScriptFileResult writeScriptFile(const Picture& picture, const std::filesystem::path& target,
                                 PassProgress& progress, UnstartedScript unstarted,
                                 ScriptPastGameLimit pastGameLimit,
                                 Draining draining = Draining::Aside);

// Writes the script of the picture that `rows` decode to `target`, the
// safe way as writeScriptFile() does, while the rows are decoded: a thread
// of its own decodes bands of rows while this one formats and writes the
// bands before them, and only a few bands are in memory at once. Where the
// picture's size alone settles the script's opening (its rows have no
// alpha, and the bounds of the groups' lengths decide the data line's form
// and keep the script within the game's load limit), the rows are read
// once. Elsewhere, rows that can start over are read twice: a first pass
// finds the alpha switch, the groups' length and the blocks they make, and
// the second writes the script so planned, and must find the same again.
// Rows without alpha whose size leaves only the nesting of the data line's
// concats open are read once: the opening guesses the nesting and is put
// right, the bytes after it moved, where the rows tell otherwise; where
// they decode fast, a count of their blocks on a second reading of them
// (reopen()), run ahead on a thread of its own, tells early. Rows whose source forecasts them (RowsForecast) are read
// once where the forecast settles the opening; rows that then do not fit
// the forecast, or after which the source no longer forecasts the same, are
// left to the two steps too, once written: the temporary file is gone, any
// old script untouched, and the rows' readWhole() gives the whole load. A
// script that could be past the game's load limit, or rows that cannot
// start over, are left to the two steps: then it returns nothing, with the
// rows as if untouched and the disk not touched.
//
// The bytes are those writeScriptFile() writes of the whole picture. A
// decoding that fails on the way, even when the script could not be
// started, and rows that differ the second time, leave no file and any old
// script untouched (rowsFailed); the rows' failure() then tells why.
//
// Its buffers reach the file as `draining` says, as with writeScriptFile().
std::optional<ScriptFileResult> writeScriptFileFromRows(RowSource& rows,
                                                        const std::filesystem::path& target,
                                                        PassProgress& progress,
                                                        Draining draining = Draining::Aside);

}  // namespace pixelvane
