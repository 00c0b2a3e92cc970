// A script file written as its picture's rows are decoded: the same bytes as
// the script of the whole picture on both sides of every bound of the data
// line's form, whether the size settles the form or leaves it to be
// guessed, and a decoding that fails on the way leaving no file and any old
// script as it was.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "conversion_pass.h"
#include "file_names.h"
#include "line_break.h"
#include "picture_rows.h"
#include "script_plan.h"
#include "script_writer.h"
#include "streamed_script.h"
#include "temp_dir.h"

namespace pixelvane {

namespace {

namespace fs = std::filesystem;

// Blocks of at most 66 bytes of content, as in the tests of the data line:
// a one-block line holds at most 4 groups of 14 bytes and 8 of 8, so the
// form is open from 5 to 8 pixels; a concat nests surely once from 201
// pixels (26 blocks even of 8-byte groups) to 2187 (at most 625 blocks),
// and twice from 5001.
constexpr BlockLimits kSmallLimits{66, 66};

using PixelAt = std::function<Pixel(int x, int y)>;

Picture makePicture(int width, int height, const PixelAt& pixelAt) {
  std::optional<Picture> picture = Picture::unfilled(width, height);
  EXPECT_TRUE(picture.has_value());
  std::span<Pixel> pixels = picture->pixels();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
             static_cast<std::size_t>(x)] = pixelAt(x, y);
    }
  }
  return std::move(*picture);
}

// The shortest group, " 0 0 0 0", the longest without alpha,
// " 255 255 255 0", and groups of every length between.
Pixel black(int, int) { return {0, 0, 0, 0}; }
Pixel white(int, int) { return {255, 255, 255, 0}; }
Pixel mixed(int x, int y) {
  const auto value = [&](int c) {
    return static_cast<std::uint8_t>((x * 37 + y * 101 + c * 67) * (c + 3) & 255);
  };
  return {value(0), value(1), value(2), 0};
}

class RowCount final : public PassProgress {
 public:
  void startRow(int row, int, std::size_t) override {
    EXPECT_EQ(row, rows) << "rows told in order";
    ++rows;
  }
  int rows = 0;
};

struct FormCase {
  const char* name;
  int width;
  int height;
  PixelAt pixelAt;
  // The concats the streamed line starts with ("(concat" and one more for
  // each nesting).
  int concats;

  friend std::ostream& operator<<(std::ostream& out, const FormCase& c) { return out << c.name; }
};

std::vector<FormCase> formCases() {
  return {
      {"FourPixelsAreOneBlock", 2, 2, white, 0},
      {"FivePixelsMayBeEither", 1, 5, black, 0},
      {"EightPixelsMayBeEither", 2, 4, black, 0},
      {"NinePixelsAreAConcat", 3, 3, black, 1},
      {"NinePixelsOfLongGroups", 3, 3, white, 1},
      {"EightySevenPixelsNeverNest", 3, 29, white, 1},
      {"EightyEightPixelsMayNest", 8, 11, black, 1},
      {"TwoHundredPixelsMayNest", 8, 25, mixed, 2},
      {"TwoHundredAndOnePixelsNestOnceEvenWhenShortest", 3, 67, black, 2},
      {"TwoHundredAndOnePixelsOfLongGroups", 67, 3, white, 2},
      {"MixedGroupsNestOnce", 27, 81, mixed, 2},
      {"TwoThousandOneHundredAndEightyEightPixelsMayNestTwice", 4, 547, white, 2},
      {"FiveThousandAndOnePixelsNestTwice", 3, 1667, mixed, 3},
  };
}

class StreamedForms : public testing::TestWithParam<FormCase> {};

// Bands of one row, of a few rows that do not divide the picture, and of
// more rows than it has.
TEST_P(StreamedForms, WriteTheBytesOfTheWholePicturesScript) {
  const FormCase& c = GetParam();
  const Picture picture = makePicture(c.width, c.height, c.pixelAt);
  NoProgress quiet;
  const std::string whole = collected(
      [&](BufferedWriter& script) {
        writeImageScript(picture, script, quiet, hostLineBreak(), kSmallLimits);
      },
      std::size_t{1} << 20);
  for (const int bandRows : {1, 4, 7, 5000}) {
    TempDir dir;
    PictureRows rows(picture);
    RowCount progress;
    const std::optional<ScriptFileResult> result =
        writeScriptFileFromRows(rows, dir / "art.cfg", progress, kSmallLimits, bandRows);
    ASSERT_TRUE(result.has_value()) << "band " << bandRows;
    ASSERT_TRUE(result->written()) << result->failure->reason;
    EXPECT_FALSE(result->drawAlpha);
    EXPECT_EQ(progress.rows, c.height);
    const std::string text = readWholeFile(dir / "art.cfg");
    EXPECT_EQ(text, whole) << "band " << bandRows;
    std::string opening = "imgdata = ";
    for (int level = 0; level < c.concats; ++level) opening += "(concat ";
    EXPECT_NE(text.find(opening + "[ "), std::string::npos) << text.substr(0, 200);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"art.cfg"});
  }
}

INSTANTIATE_TEST_SUITE_P(SmallBlocks, StreamedForms, testing::ValuesIn(formCases()),
                         [](const testing::TestParamInfo<FormCase>& param) {
                           return std::string(param.param.name);
                         });

// With the game's limits, a picture of 1024 x 1024 is surely one block, one
// of 4096 x 4096 may take either nesting of concat.
TEST(StreamedFile, TheGamesLimitsStreamWhatTheBoundsDecide) {
  const Picture picture = makePicture(300, 200, mixed);
  TempDir dir;
  NoProgress quiet;
  const ScriptFileResult whole =
      writeScriptFile(picture, dir / "whole.cfg", quiet, UnstartedScript::SkipConversion,
                      ScriptPastGameLimit::Refuse);
  ASSERT_TRUE(whole.written());
  PictureRows rows(picture);
  const std::optional<ScriptFileResult> streamed =
      writeScriptFileFromRows(rows, dir / "streamed.cfg", quiet);
  ASSERT_TRUE(streamed.has_value());
  ASSERT_TRUE(streamed->written());
  EXPECT_EQ(readWholeFile(dir / "streamed.cfg"), readWholeFile(dir / "whole.cfg"));

  EXPECT_TRUE(planOpaqueScript(1024, 1024, "\n").has_value());
  EXPECT_FALSE(planOpaqueScript(4096, 4096, "\n").has_value());
  // 2^28 pixels of 14 bytes would pass the game's load limit.
  EXPECT_FALSE(planOpaqueScript(16384, 16384, "\n").has_value());
  EXPECT_TRUE(planOpaqueScript(12288, 12288, "\n").has_value());
}

TEST(StreamedFile, RowsThatMayHaveAlphaAreLeftToTheTwoSteps) {
  TempDir dir;
  PictureRows rows(makePicture(2, 2, black));
  rows.setMayHaveAlpha(true);
  NoProgress quiet;
  EXPECT_FALSE(writeScriptFileFromRows(rows, dir / "art.cfg", quiet, kSmallLimits, 1));
  EXPECT_EQ(rows.rowsDecoded(), 0);
  EXPECT_TRUE(dir.entries().empty());
}

// A failure at the first band, in the middle, and at the last row (where a
// JPEG's end is checked), with an old script in the target's place.
TEST(StreamedFile, AFailedDecodingLeavesNoFileAndTheOldScript) {
  const Picture picture = makePicture(30, 40, mixed);
  for (const bool throws : {false, true}) {
    for (const int row : {0, 17, 39}) {
      TempDir dir;
      {
        std::ofstream old(dir / "art.cfg", std::ios::binary);
        old << "old script";
      }
      PictureRows rows(picture);
      if (throws) {
        rows.throwAt(row);
      } else {
        rows.failAt(row);
      }
      RowCount progress;
      if (throws) {
        EXPECT_THROW(static_cast<void>(
                         writeScriptFileFromRows(rows, dir / "art.cfg", progress, kSmallLimits, 4)),
                     std::bad_alloc);
      } else {
        const std::optional<ScriptFileResult> result =
            writeScriptFileFromRows(rows, dir / "art.cfg", progress, kSmallLimits, 4);
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->rowsFailed) << "row " << row;
        EXPECT_FALSE(result->written());
        EXPECT_FALSE(result->failure.has_value());
      }
      EXPECT_EQ(progress.rows, row / 4 * 4) << "the bands before the failure are written";
      EXPECT_EQ(readWholeFile(dir / "art.cfg"), "old script");
      EXPECT_EQ(dir.entries(), std::vector<std::string>{"art.cfg"});
    }
  }
}

// A script that cannot be started: a whole load would have told a damaged
// picture first, so that comes first here too.
TEST(StreamedFile, AScriptThatCannotBeStartedTellsADamagedPictureFirst) {
  TempDir dir;
  const fs::path target = dir / "missing" / "art.cfg";
  NoProgress quiet;
  PictureRows damaged(makePicture(30, 40, mixed));
  damaged.failAt(35);
  const std::optional<ScriptFileResult> first =
      writeScriptFileFromRows(damaged, target, quiet, kSmallLimits, 4);
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(first->rowsFailed);
  EXPECT_FALSE(first->failure.has_value());

  PictureRows whole(makePicture(30, 40, mixed));
  const std::optional<ScriptFileResult> second =
      writeScriptFileFromRows(whole, target, quiet, kSmallLimits, 4);
  ASSERT_TRUE(second.has_value());
  EXPECT_FALSE(second->rowsFailed);
  ASSERT_TRUE(second->failure.has_value());
  EXPECT_EQ(second->failure->reason,
            "the folder \"" + displayName(dir / "missing") + "\" does not exist");
  EXPECT_EQ(whole.rowsDecoded(), 40);
  EXPECT_TRUE(dir.entries().empty());
}

}  // namespace

}  // namespace pixelvane
