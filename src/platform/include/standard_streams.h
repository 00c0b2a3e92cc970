// Standard output and standard error as the command line uses them: lines
// of UTF-8 text, shown as such on a Windows console too.
#pragma once

#include <string_view>

namespace pixelvane {

enum class StandardStream { output, error };

// True when the stream is a terminal or a console rather than a file or pipe.
bool isTerminal(StandardStream stream);

// Writes the text as it is; on a Windows console as the characters it
// encodes, elsewhere as bytes.
void writeToStream(StandardStream stream, std::string_view utf8);

}  // namespace pixelvane
