// Standard output and standard error as the command line uses them: lines
// of UTF-8 text, shown as such on a Windows console too.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pixelvane {

enum class StandardStream { output, error };

// Why a write to a standard stream did not take all of its text.
struct StreamWriteFailure {
  std::string reason;       // the system's own words, e.g. "No space left on device"
  bool readerGone = false;  // a pipe its reader has closed: nothing written later is read
};

// True when the stream is a terminal or a console rather than a file or pipe.
bool isTerminal(StandardStream stream);

// Writes the text as it is; on a Windows console as the characters it
// encodes, elsewhere as bytes. Returns why not all of it was written, or
// nothing when it was (or when the process has no such stream on Windows).
std::optional<StreamWriteFailure> writeToStream(StandardStream stream, std::string_view utf8);

}  // namespace pixelvane
