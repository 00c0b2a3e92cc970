// What the reading of a script found, for the result and its line of text.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "growing_picture.h"
#include "load_result.h"
#include "script_text.h"

namespace pixelvane::script_detail {

// The script reader's own causes, each under the shared code it belongs to.
// A script loads whole or not at all.
enum class ScriptCause : std::uint8_t {
  None,
  NoWidth,      // Broken: no imgwidth line where it belongs, or a width that is 0 or no number
  BadValue,     // Broken: a value of the data line over 255, or not a number
  BadCount,     // Broken: a count of values that is not a whole number of rows (4 x width each)
  Cut,          // CutShort: the script ends, or its data line breaks, before the closing bracket
  BadDataLine,  // Broken: brackets or concats in the data line of no form a script has
  UnknownLine,  // Broken: a line an image script does not have, or one out of its place
};

constexpr LoadCode sharedCode(ScriptCause cause) {
  switch (cause) {
    case ScriptCause::None:
      return LoadCode::Complete;
    case ScriptCause::Cut:
      return LoadCode::CutShort;
    case ScriptCause::NoWidth:
    case ScriptCause::BadValue:
    case ScriptCause::BadCount:
    case ScriptCause::BadDataLine:
    case ScriptCause::UnknownLine:
      return LoadCode::Broken;
  }
  return LoadCode::Broken;
}

using ScriptCode = ReaderCode<ScriptCause>;

// The code of a load's result as this reader sees it.
inline ScriptCode scriptCodeOf(const LoadResult& result) {
  return readerCodeOf<ScriptCause>(result, PictureFormat::Script);
}

struct ScriptFacts {
  ScriptCode result = LoadCode::Complete;
  // Where the fault lies: the line of the script and the byte in it, both
  // counted from 1.
  std::uint64_t line = 0;
  std::uint64_t byte = 0;
  // The words for the fault, without the place.
  std::string detail;
  std::uint64_t maxPixels = 0;
};

// The script's lines before the data line, as far as they are read.
struct ScriptHead {
  int width = 0;
  bool drawAlpha = false;
  std::uint64_t dataLine = 0;        // the data line's number, from 1
  std::uint64_t dataLineOffset = 0;  // the file offset of its first byte
};

// Reads the lines before the data line and the data line's "imgdata =",
// leaving `text` at what follows.
ScriptCode readScriptHead(ScriptText& text, ScriptHead& head, ScriptFacts& facts);

// Reads the data line's values into `pixels`, whose width is the script's,
// to the data line's closing bracket, and checks that nothing but line
// breaks and blanks follow it. `values` gets the count.
ScriptCode readDataLine(ScriptText& text, const ScriptHead& head, GrowingPicture& pixels,
                        std::uint64_t& values, ScriptFacts& facts);

// Reads the data line in order from `text`, which readScriptHead() has
// left at it, into `picture`, with Alpha 0 everywhere when the head has no
// alpha line, and checks that its values make whole rows.
ScriptCode readDataLineInOrder(ScriptText& text, const ScriptHead& head, ScriptFacts& facts,
                               Picture& picture);

// The text at `at`, up to the next blank or line break and at most a few
// characters, quoted and safe to show.
std::string quotedToken(const char* at, const char* end);

// The reason, in one line without its line break: the place and the words
// ("line 4, byte 18: \"256\" is over 255"); empty for Complete.
std::string reasonText(const ScriptFacts& facts);

// The result of a load whose `decode(picture)` gives a ScriptCode, with the
// reason made of `facts`.
template <typename Decode>
LoadResult scriptLoad(const LoadOptions& options, ScriptFacts& facts, Decode&& decode) {
  return finishLoad(PictureFormat::Script, options, std::forward<Decode>(decode),
                    [&](ScriptCode code) {
                      facts.result = code;
                      return reasonText(facts);
                    });
}

}  // namespace pixelvane::script_detail
