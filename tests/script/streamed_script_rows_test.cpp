// A script read back and written again as its parts are parsed: the bytes
// of the whole picture's script for scripts with and without alpha, in one
// block and in concats, planned by the size or by the script's own
// forecast, an alpha line over no alpha among them; a line spaced wider
// planned by its first part; a forecast the rows prove wrong left to the
// two steps; every row told to the progress listener, the first before the
// rows were counted; and a value the parts' parsing or their count
// refuses, in the first, a middle or the last part, leaving the old script
// with the whole load's words.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "conversion_pass.h"
#include "image_script.h"
#include "line_break.h"
#include "load_picture.h"
#include "noise_picture.h"
#include "read_ahead.h"
#include "script_writer.h"
#include "streamed_script.h"
#include "temp_dir.h"

namespace pixelvane {

namespace {

namespace fs = std::filesystem;

constexpr BlockLimits kSmallLimits{66, 66};

// Pictures of 500 x 500 pixels make scripts of more than 3 MiB, which are
// read in parts.
constexpr int kSide = 500;

void writeText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

// A script of `picture` in one block, as a hand might write it: each value
// in `values` (four a pixel) after a space, the alpha line when `alpha`.
std::string handScript(int width, const std::vector<std::string>& values, bool alpha) {
  std::string text = "imgwidth = " + std::to_string(width) + "\n";
  if (alpha) text += "drawalpha = 1\n";
  text += "imgdata = [";
  for (const std::string& value : values) text += " " + value;
  return text + " ]\n";
}

std::vector<std::string> valuesOf(const Picture& picture) {
  std::vector<std::string> values;
  for (const Pixel& p : picture.pixels()) {
    for (const int value : {p.red, p.green, p.blue, p.alpha}) {
      values.push_back(std::to_string(value));
    }
  }
  return values;
}

// The script of the whole load of `file`, as the two steps write it.
std::string wholeScript(const fs::path& file, const BlockLimits& limits) {
  const LoadResult whole = loadPictureFile(file);
  EXPECT_EQ(whole.code, LoadCode::Complete) << whole.reason;
  NoProgress quiet;
  return collected(
      [&](BufferedWriter& script) {
        writeImageScript(whole.picture, script, quiet, hostLineBreak(), limits);
      },
      std::size_t{1} << 20);
}

// Each row the listener is told of, with the height told with it.
class RowLog final : public PassProgress {
 public:
  void startRow(int row, int height, std::size_t) override {
    rows.push_back(row);
    heights.push_back(height);
  }
  std::vector<int> rows;
  std::vector<int> heights;
};

struct Case {
  const char* name;
  int side;
  bool alpha;
  BlockLimits limits;
  const char* lineBreak;
};

// Without alpha the size plans the one block of the game's limits and the
// nested concat of small blocks, but leaves open whether 1100² pixels take
// one block or a concat, which the forecast then settles; with alpha the
// forecast plans them all.
const Case kCases[] = {
    {"OneBlock", kSide, false, kGameBlockLimits, "\n"},
    {"OneBlockWithAlpha", kSide, true, kGameBlockLimits, "\r\n"},
    {"NestedConcat", kSide, false, kSmallLimits, "\r\n"},
    {"NestedConcatWithAlpha", kSide, true, kSmallLimits, "\n"},
    {"ConcatOfAnOpenSize", 1100, false, kGameBlockLimits, "\n"},
};

TEST(StreamedScriptRows, WriteTheWholePicturesScript) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const Picture picture = noisePicture(c.side, c.side, 7, c.alpha);
    NoProgress quiet;
    writeText(dir / "art.in", collected(
                                  [&](BufferedWriter& script) {
                                    writeImageScript(picture, script, quiet, c.lineBreak,
                                                     kGameBlockLimits);
                                  },
                                  std::size_t{1} << 20));
    const std::string expected = wholeScript(dir / "art.in", c.limits);
    for (const int bandRows : {7, 1000}) {
      OpenedRows opened = openPictureRows(dir / "art.in");
      ASSERT_TRUE(opened.rows) << "the script is read in parts";
      RowLog log;
      const std::optional<ScriptFileResult> result =
          writeScriptFileFromRows(*opened.rows, dir / "art.cfg", log, c.limits, bandRows);
      ASSERT_TRUE(result.has_value()) << bandRows;
      ASSERT_TRUE(result->written()) << bandRows;
      EXPECT_EQ(result->drawAlpha, c.alpha);
      EXPECT_EQ(readWholeFile(dir / "art.cfg"), expected) << bandRows;
      // Every row is told once, in order, with the height, though the
      // first were written before the rows were counted.
      std::vector<int> everyRow(static_cast<std::size_t>(c.side));
      for (std::size_t row = 0; row < everyRow.size(); ++row) everyRow[row] = static_cast<int>(row);
      EXPECT_EQ(log.rows, everyRow);
      EXPECT_EQ(log.heights, std::vector<int>(everyRow.size(), c.side));
      fs::remove(dir / "art.cfg");
    }
  }
}

// An alpha line over alpha values all 0: the rows' forecast waits for the
// parts to tell that no pixel has alpha, and the script, streamed, is the
// two steps' one without the alpha line.
TEST(StreamedScriptRows, AnAlphaLineOverNoAlphaIsForecastWithout) {
  const Picture opaque = noisePicture(kSide, kSide, 9, false);
  TempDir dir;
  writeText(dir / "art.in", handScript(kSide, valuesOf(opaque), true));
  const std::string expected = wholeScript(dir / "art.in", kSmallLimits);
  EXPECT_EQ(expected.find("drawalpha"), std::string::npos);
  OpenedRows opened = openPictureRows(dir / "art.in");
  ASSERT_TRUE(opened.rows);
  EXPECT_TRUE(opened.rows->mayHaveAlpha());
  ASSERT_TRUE(opened.rows->forecast().has_value());
  EXPECT_FALSE(opened.rows->forecast()->alpha);
  NoProgress quiet;
  const std::optional<ScriptFileResult> result = writeScriptFileFromRows(
      *opened.rows, dir / "art.cfg", quiet, kSmallLimits, ReadAhead::bandRowsFor(kSide, kSide));
  ASSERT_TRUE(result.has_value());
  ASSERT_TRUE(result->written());
  EXPECT_FALSE(result->drawAlpha);
  EXPECT_EQ(readWholeFile(dir / "art.cfg"), expected);
}

// Values two blanks apart, from `from` on.
std::vector<std::string> spacedFrom(const Picture& picture, std::size_t from) {
  std::vector<std::string> values = valuesOf(picture);
  for (std::size_t n = from; n < values.size(); ++n) values[n].insert(0, 1, ' ');
  return values;
}

// Limits whose one block holds the groups of `picture`, but not a line a
// tenth longer.
BlockLimits oneBlockFor(const Picture& picture) {
  const std::uint64_t groups = scanPicture(picture).groupBytes;
  return {static_cast<std::size_t>(groups + groups / 16), std::size_t{1} << 18};
}

// A line two blanks between its values throughout, a quarter longer than
// its groups: its early forecast takes the spacing of its first part, and
// plans the one block the count then makes.
TEST(StreamedScriptRows, ALineSpacedWiderThroughoutIsPlannedByItsFirstPart) {
  const Picture opaque = noisePicture(kSide, kSide, 9, false);
  const BlockLimits limits = oneBlockFor(opaque);
  TempDir dir;
  writeText(dir / "art.in", handScript(kSide, spacedFrom(opaque, 0), false));
  const std::string expected = wholeScript(dir / "art.in", limits);
  OpenedRows opened = openPictureRows(dir / "art.in");
  ASSERT_TRUE(opened.rows);
  NoProgress quiet;
  const std::optional<ScriptFileResult> result = writeScriptFileFromRows(
      *opened.rows, dir / "art.cfg", quiet, limits, ReadAhead::bandRowsFor(kSide, kSide));
  ASSERT_TRUE(result.has_value());
  ASSERT_TRUE(result->written());
  EXPECT_EQ(readWholeFile(dir / "art.cfg"), expected);
}

// Rows that do not fit the forecast they were planned by: values with
// leading zeros, whose groups are shorter than their text, found only once
// written; and values two blanks apart after the first half only, whose
// line's length planned a concat where their count makes one block, found
// once counted. The streamed script is given up, its temporary file gone
// and the old script as it was, and the rows' whole load writes the script
// of the two steps.
TEST(StreamedScriptRows, AForecastTheRowsProveWrongIsLeftToTheTwoSteps) {
  const Picture picture = noisePicture(kSide, kSide, 9, true);
  std::vector<std::string> zeros = valuesOf(picture);
  for (std::string& value : zeros) {
    if (value.size() < 3) value.insert(0, 1, '0');
  }
  // Opaque, so that the rows are planned by their early forecast at once,
  // before the count could tell.
  const Picture opaque = noisePicture(kSide, kSide, 9, false);
  const std::vector<std::string> spaced = spacedFrom(opaque, std::size_t{2} * kSide * kSide);
  const BlockLimits between = oneBlockFor(opaque);
  struct Wrong {
    const char* name;
    std::vector<std::string> values;
    bool alpha;
    BlockLimits limits;
  };
  for (const Wrong& c : {Wrong{"leading zeros", zeros, true, kSmallLimits},
                         Wrong{"two blanks apart in the second half", spaced, false, between}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeText(dir / "art.in", handScript(kSide, c.values, c.alpha));
    writeText(dir / "art.cfg", "old script");
    const std::string expected = wholeScript(dir / "art.in", c.limits);
    OpenedRows opened = openPictureRows(dir / "art.in");
    ASSERT_TRUE(opened.rows);
    NoProgress quiet;
    const std::optional<ScriptFileResult> result = writeScriptFileFromRows(
        *opened.rows, dir / "art.cfg", quiet, c.limits, ReadAhead::bandRowsFor(kSide, kSide));
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(readWholeFile(dir / "art.cfg"), "old script");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"art.cfg", "art.in"}));
    const LoadResult whole = opened.rows->readWhole();
    ASSERT_EQ(whole.code, LoadCode::Complete) << whole.reason;
    EXPECT_EQ(collected(
                  [&](BufferedWriter& script) {
                    writeImageScript(whole.picture, script, quiet, hostLineBreak(), c.limits);
                  },
                  std::size_t{1} << 20),
              expected);
  }
}

// A value over 255, which the count lets by, or a stray byte, which it
// refuses, in the first part, a middle one or the last, found once rows
// before it may have been written: no script, the old one as it was, no
// temporary file, and the rows' failure in the whole load's code and words;
// no progress for a line the count refuses, as none for a whole load that fails.
TEST(StreamedScriptRows, ABadValueLeavesTheOldScriptWithTheWholeLoadsWords) {
  const Picture picture = noisePicture(kSide, kSide, 11, false);
  const std::size_t all = 4 * static_cast<std::size_t>(kSide) * kSide;
  for (const char* bad : {"256", "1x"}) {
    for (const std::size_t at : {std::size_t{5}, all / 2, all - 3}) {
      SCOPED_TRACE(std::string(bad) + " at " + std::to_string(at));
      std::vector<std::string> values = valuesOf(picture);
      values[at] = bad;
      TempDir dir;
      writeText(dir / "art.in", handScript(kSide, values, false));
      writeText(dir / "art.cfg", "old script");
      const LoadResult whole = loadPictureFile(dir / "art.in");
      ASSERT_EQ(whole.code, LoadCode::Broken);
      OpenedRows opened = openPictureRows(dir / "art.in");
      if (std::string(bad) == "1x" && at == 5) {
        // The first part is counted as the rows are opened: its fault is
        // the whole load's at once.
        EXPECT_FALSE(opened.rows);
        EXPECT_EQ(opened.whole.reason, whole.reason);
        continue;
      }
      ASSERT_TRUE(opened.rows);
      for (const BlockLimits& limits : {kGameBlockLimits, kSmallLimits}) {
        RowLog log;
        const std::optional<ScriptFileResult> result =
            writeScriptFileFromRows(*opened.rows, dir / "art.cfg", log, limits, 3);
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->rowsFailed);
        // A line the count refuses never has a height: no progress shows.
        if (std::string(bad) == "1x") {
          EXPECT_TRUE(log.rows.empty());
        }
        EXPECT_EQ(readWholeFile(dir / "art.cfg"), "old script");
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"art.cfg", "art.in"}));
        EXPECT_EQ(opened.rows->failure().code, whole.code);
        EXPECT_EQ(opened.rows->failure().reason, whole.reason);
        opened = openPictureRows(dir / "art.in");
        ASSERT_TRUE(opened.rows);
      }
    }
  }
}

}  // namespace

}  // namespace pixelvane
