// What the reading of a script found, for the result and its line of text.
#pragma once

#include <cstdint>
#include <string>

#include "growing_picture.h"
#include "load_result.h"
#include "script_text.h"

namespace pixelvane::script_detail {

struct ScriptFacts {
  LoadCode result = LoadCode::Complete;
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
LoadCode readScriptHead(ScriptText& text, ScriptHead& head, ScriptFacts& facts);

// Reads the data line's values into `pixels`, whose width is the script's,
// to the data line's closing bracket, and checks that nothing but line
// breaks and blanks follow it. `values` gets the count.
LoadCode readDataLine(ScriptText& text, const ScriptHead& head, GrowingPicture& pixels,
                      std::uint64_t& values, ScriptFacts& facts);

// The text at `at`, up to the next blank or line break and at most a few
// characters, quoted and safe to show.
std::string quotedToken(const char* at, const char* end);

// The reason, in one line without its line break: the place and the words
// ("line 4, byte 18: \"256\" is over 255"); empty for Complete.
std::string reasonText(const ScriptFacts& facts);

}  // namespace pixelvane::script_detail
