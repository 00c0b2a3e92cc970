// Helpers for the tests of the script writer: pictures loaded from built
// bytes, their pixels as the reference script takes them, and the script as
// the writer streams it, collected in memory.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "conversion_pass.h"
#include "line_break.h"
#include "load_picture.h"
#include "reference_script.h"
#include "script_writer.h"

namespace pixelvane {

// `bytes` loaded the way the program loads a file; a load that does not
// complete fails the test.
inline Picture loadedPicture(const std::vector<std::uint8_t>& bytes) {
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  LoadResult result = loadPicture(in);
  EXPECT_EQ(result.code, LoadCode::Complete);
  return std::move(result.picture);
}

// The picture's pixels, top row first, for referenceScript.
inline std::vector<std::vector<ReferencePixel>> referenceRows(const Picture& picture) {
  std::vector<std::vector<ReferencePixel>> rows;
  for (int y = 0; y < picture.height(); ++y) {
    auto& row = rows.emplace_back();
    for (const Pixel& p : picture.row(y)) row.push_back({p.red, p.green, p.blue, p.alpha});
  }
  return rows;
}

// Progress that nobody watches.
class NoProgress final : public PassProgress {
 public:
  void startRow(int, int, std::size_t) override {}
};

// Everything `write` writes through a buffer of `bufferSize` bytes.
inline std::string collected(const std::function<void(BufferedWriter&)>& write,
                             std::size_t bufferSize) {
  std::string text;
  BufferedWriter script(
      [&text](const char* data, std::size_t size) {
        text.append(data, size);
        return true;
      },
      bufferSize);
  write(script);
  EXPECT_TRUE(script.flush());
  return text;
}

// The whole script of `picture` as the writer streams it, with "\n" line
// breaks, through a buffer of `bufferSize` bytes.
inline std::string streamedScript(const Picture& picture, std::size_t bufferSize,
                                  PassProgress& progress,
                                  const BlockLimits& limits = kGameBlockLimits) {
  return collected(
      [&](BufferedWriter& script) { writeImageScript(picture, script, progress, "\n", limits); },
      bufferSize);
}

inline std::string streamedScript(const Picture& picture, std::size_t bufferSize,
                                  const BlockLimits& limits = kGameBlockLimits) {
  NoProgress progress;
  return streamedScript(picture, bufferSize, progress, limits);
}

// The whole script of `picture` with the host's line breaks, as a script
// file holds it.
inline std::string fileScript(const Picture& picture, const BlockLimits& limits) {
  NoProgress progress;
  return collected(
      [&](BufferedWriter& script) {
        writeImageScript(picture, script, progress, hostLineBreak(), limits);
      },
      std::size_t{1} << 20);
}

// The length of the pixel groups in a script whose data line is one block:
// everything between the block's opening and its closing.
inline std::size_t oneBlockGroupBytes(const std::string& script) {
  const DataLineForm form = DataLineForm::oneBlock();
  const std::size_t opening = script.find(form.opening());
  EXPECT_NE(opening, std::string::npos) << "no one-block data line";
  EXPECT_TRUE(script.ends_with(form.closing()));
  return script.size() - opening - form.opening().size() - form.closing().size();
}

}  // namespace pixelvane
