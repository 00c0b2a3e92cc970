// Scripts read from text as a file or a pipe gives them, and scripts as the
// program's writer makes them, for the tests and the fuzz target of the
// script reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

#include "forward_reader.h"
#include "script_reader.h"
#include "conversion_pass.h"
#include "script_writer.h"
#include "unseekable_stream.h"

namespace pixelvane {

// Reads `text` with the script reader; through a pipe-like stream that hands
// over a few bytes at a time when `piped`.
inline LoadResult readScriptText(const std::string& text, const LoadOptions& options = {},
                                 bool piped = false) {
  if (piped) {
    UnseekableBuffer buffer(text);
    std::istream in(&buffer);
    ForwardReader source(in);
    return readImageScript(source, options);
  }
  std::istringstream in(text);
  ForwardReader source(in);
  return readImageScript(source, options);
}

class NoPassProgress final : public PassProgress {
 public:
  void startRow(int, int, std::size_t) override {}
};

// The script of `picture` as the writer makes it.
inline std::string writtenScript(const Picture& picture, std::string_view lineBreak = "\n",
                                 const BlockLimits& limits = kGameBlockLimits) {
  std::string text;
  BufferedWriter writer(
      [&text](const char* data, std::size_t size) {
        text.append(data, size);
        return true;
      },
      std::size_t{1} << 16);
  NoPassProgress progress;
  writeImageScript(picture, writer, progress, lineBreak, limits);
  // The drain above never fails.
  static_cast<void>(writer.flush());
  return text;
}

}  // namespace pixelvane
