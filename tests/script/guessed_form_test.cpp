// Rows whose size leaves only the nesting of their concats open, read
// once: the opening is guessed and put right as the rows, or a count run
// ahead on a second reading, tell. Whatever the count ahead reads (the same
// picture, another one, rows that fail, nothing at all), the script is the
// two steps' script of the rows written.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "conversion_pass.h"
#include "file_names.h"
#include "image_script.h"
#include "line_break.h"
#include "picture_rows.h"
#include "script_writer.h"
#include "streamed_script.h"
#include "temp_dir.h"

namespace pixelvane {

namespace {

// Blocks of at most 66 bytes of content: 8 of the shortest groups, " 0 0 0
// 0", to a block, so that 88 to 200 pixels nest not at all or once, and
// 2188 to 5000 once or twice.
constexpr BlockLimits kSmallLimits{66, 66};

Picture blackPicture(int width, int height) {
  std::optional<Picture> picture = Picture::unfilled(width, height);
  EXPECT_TRUE(picture.has_value());
  for (Pixel& pixel : picture->pixels()) pixel = {0, 0, 0, 0};
  return std::move(*picture);
}

Picture whitePicture(int width, int height) {
  Picture picture = blackPicture(width, height);
  for (Pixel& pixel : picture.pixels()) pixel = {255, 255, 255, 0};
  return picture;
}

// The same with one long group at the end, which takes one group of the
// last full block into one more.
Picture withOneLongGroup(Picture picture) {
  picture.pixels().back() = {255, 255, 255, 0};
  return picture;
}

Picture mixedPicture(int width, int height) {
  Picture picture = blackPicture(width, height);
  std::size_t n = 0;
  for (Pixel& pixel : picture.pixels()) {
    const auto value = [&](std::size_t c) {
      return static_cast<std::uint8_t>((n * 37 + c * 101) * (c + 3) & 255);
    };
    pixel = {value(0), value(1), value(2), 0};
    ++n;
  }
  return picture;
}

class RowCount final : public PassProgress {
 public:
  void startRow(int row, int, std::size_t) override {
    EXPECT_EQ(row, rows) << "rows told in order";
    ++rows;
  }
  int rows = 0;
};

// Rows that say when they are gone: the count ahead lets go of its rows
// only once it has told what it counted.
class TellsWhenGone final : public RowSource {
 public:
  TellsWhenGone(std::unique_ptr<PictureRows> rows, std::atomic<bool>& gone)
      : rows_(std::move(rows)), gone_(gone) {}
  ~TellsWhenGone() override { gone_ = true; }
  TellsWhenGone(const TellsWhenGone&) = delete;
  TellsWhenGone& operator=(const TellsWhenGone&) = delete;
  int width() const override { return rows_->width(); }
  int height() const override { return rows_->height(); }
  bool mayHaveAlpha() const override { return rows_->mayHaveAlpha(); }
  bool decodeRows(std::span<Pixel> rows) override { return rows_->decodeRows(rows); }
  LoadResult failure() const override { return rows_->failure(); }
  LoadResult readWhole() override { return rows_->readWhole(); }

 private:
  std::unique_ptr<PictureRows> rows_;
  std::atomic<bool>& gone_;
};

// What the second reading gives.
// None: the rows do not decode fast, and are not read again.
enum class Again { None, Same, Other, Fails, OtherSize, NoRows, Throws };

const char* nameOf(Again again) {
  switch (again) {
    case Again::None:
      return "no second reading";
    case Again::Same:
      return "the same picture";
    case Again::Other:
      return "a picture of the other nesting";
    case Again::Fails:
      return "rows that fail";
    case Again::OtherSize:
      return "a picture of another size";
    case Again::NoRows:
      return "no rows";
    case Again::Throws:
      return "no memory";
  }
  return "";
}

struct StepCase {
  const char* name;
  Picture picture;
  Picture other;        // of the same size, at the other nesting
  std::size_t concats;  // "(concat" at the line's start: one more for each level
};

std::vector<StepCase> stepCases() {
  std::vector<StepCase> cases;
  cases.push_back({"EighyEightPixelsOfElevenBlocks", blackPicture(8, 11), mixedPicture(8, 11), 1});
  cases.push_back(
      {"TwentyFiveFullBlocks", blackPicture(8, 25), withOneLongGroup(blackPicture(8, 25)), 1});
  cases.push_back({"OneGroupMoreMakesTwentySix", withOneLongGroup(blackPicture(8, 25)),
                   blackPicture(8, 25), 2});
  cases.push_back({"MixedGroupsNest", mixedPicture(8, 25), blackPicture(8, 25), 2});
  cases.push_back({"SixHundredAndTwentyFiveFullBlocks", blackPicture(4, 1250),
                   withOneLongGroup(blackPicture(4, 1250)), 2});
  cases.push_back({"SixHundredAndTwentySixNestTwice", withOneLongGroup(blackPicture(4, 1250)),
                   blackPicture(4, 1250), 3});
  return cases;
}

TEST(GuessedNesting, TheSizesOfTheCasesLeaveOnlyTheNestingOpen) {
  for (const StepCase& c : stepCases()) {
    const auto pixels = static_cast<std::uint64_t>(c.picture.pixels().size());
    const std::optional<std::size_t> lower = opaqueNestingStep(pixels, kSmallLimits);
    ASSERT_TRUE(lower.has_value()) << c.name;
    EXPECT_TRUE(c.concats == *lower + 1 || c.concats == *lower + 2) << c.name;
  }
  // Either side of the steps, and where one block is possible, nothing.
  EXPECT_EQ(opaqueNestingStep(87, kSmallLimits), std::nullopt);
  EXPECT_EQ(opaqueNestingStep(201, kSmallLimits), std::nullopt);
  EXPECT_EQ(opaqueNestingStep(8, kSmallLimits), std::nullopt);
  EXPECT_EQ(opaqueNestingStep(std::uint64_t{4096} * 4096), std::size_t{0});
  EXPECT_EQ(opaqueNestingStep(std::uint64_t{3584} * 3584), std::nullopt);
}

// The script of `c.picture` written by the guessing writer with a count
// ahead reading what `again` says, in bands of `bandRows`; the writer's last
// band waits for the count ahead, so that what it tells is taken.
struct Written {
  std::optional<ScriptFileResult> result;
  std::string text;
  int rowsTold = 0;
};

Written writeWithCountAhead(const StepCase& c, const BlockLimits& limits, Again again,
                            int bandRows, std::size_t bufferBytes) {
  TempDir dir;
  std::atomic<bool> counted{false};
  PictureRows rows(c.picture);
  rows.setDecodesFast(again != Again::None);
  rows.onReopen([&]() -> std::unique_ptr<RowSource> {
    if (again == Again::Throws || again == Again::NoRows) {
      counted = true;
      if (again == Again::Throws) throw std::bad_alloc();
      return nullptr;
    }
    Picture picture = again == Again::Other       ? c.other
                      : again == Again::OtherSize ? blackPicture(1, 1)
                                                  : c.picture;
    auto read = std::make_unique<PictureRows>(std::move(picture));
    if (again == Again::Fails) read->failAt(0);
    return std::make_unique<TellsWhenGone>(std::move(read), counted);
  });
  const int height = c.picture.height();
  rows.onDecode([&](std::span<const Pixel> band) {
    const int first = rows.rowsDecoded();
    if (again == Again::None ||
        first + static_cast<int>(band.size()) / c.picture.width() < height) {
      return;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!counted && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  {
    std::ofstream old(dir / "art.cfg", std::ios::binary);
    old << "old script";
  }
  RowCount progress;
  Written written;
  written.result = writeScriptFileFromRows(rows, dir / "art.cfg", progress, limits, bandRows,
                                           kMeasurePartPixels, bufferBytes);
  written.text = readWholeFile(dir / "art.cfg");
  written.rowsTold = progress.rows;
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"art.cfg"});
  return written;
}

// Bands of one row, of a few, and of the whole picture; written through the
// program's own script buffer, and through buffers of a group and a half,
// drained on their own thread while the opening is put right.
struct BandsAndBuffer {
  int bandRows;
  std::size_t bufferBytes;
};
const BandsAndBuffer kBandsAndBuffers[] = {{1, BufferedWriter::kDefaultCapacity},
                                           {3, BufferedWriter::kDefaultCapacity},
                                           {7, BufferedWriter::kDefaultCapacity},
                                           {5000, BufferedWriter::kDefaultCapacity},
                                           {1, 24},
                                           {5000, 24}};

const Again kEveryAgain[] = {Again::None,      Again::Same,   Again::Other, Again::Fails,
                             Again::OtherSize, Again::NoRows, Again::Throws};

TEST(GuessedNesting, TheScriptIsTheTwoStepsScriptWhateverTheCountAheadReads) {
  for (const StepCase& c : stepCases()) {
    const std::string expected = fileScript(c.picture, kSmallLimits);
    std::string opening = "imgdata = ";
    for (std::size_t level = 0; level < c.concats; ++level) opening += "(concat ";
    ASSERT_NE(expected.find(opening + "[ "), std::string::npos) << c.name;
    for (const Again again : kEveryAgain) {
      for (const auto [bandRows, bufferBytes] : kBandsAndBuffers) {
        SCOPED_TRACE(std::string(c.name) + ", " + nameOf(again) + ", bands of " +
                     std::to_string(bandRows) + ", buffers of " + std::to_string(bufferBytes));
        const Written written = writeWithCountAhead(c, kSmallLimits, again, bandRows, bufferBytes);
        ASSERT_TRUE(written.result.has_value());
        ASSERT_TRUE(written.result->written())
            << (written.result->failure ? written.result->failure->reason : "");
        EXPECT_FALSE(written.result->drawAlpha);
        EXPECT_EQ(written.rowsTold, c.picture.height());
        EXPECT_TRUE(written.text == expected);
      }
    }
  }
}

// One block of at most 130 bytes, blocks of a concat of at most 66: from
// 10 to 16 pixels the line may be either, and a line written as one block
// has passed where a concat would have broken once or twice by the time it
// proves too long.
constexpr BlockLimits kWideBlock{130, 66};

std::vector<StepCase> blockOrConcatCases() {
  std::vector<StepCase> cases;
  // 128 bytes of groups: one block, past where a concat breaks once.
  cases.push_back({"SixteenShortGroupsAreOneBlock", blackPicture(4, 4), mixedPicture(4, 4), 0});
  // 140 bytes: a concat of three blocks, learnt at the last pixel.
  cases.push_back({"TenLongGroupsAreAConcat", whitePicture(2, 5), blackPicture(2, 5), 1});
  // 128 bytes: one block, where a concat would have broken twice.
  Picture eightLong = whitePicture(2, 5);
  eightLong.pixels()[8] = {0, 0, 0, 0};
  eightLong.pixels()[9] = {0, 0, 0, 0};
  cases.push_back({"EightLongAndTwoShortGroupsAreOneBlock", eightLong, whitePicture(2, 5), 0});
  cases.push_back({"MixedGroupsAreAConcat", mixedPicture(4, 4), blackPicture(4, 4), 1});
  cases.push_back(
      {"OneLongGroupMakesAConcat", withOneLongGroup(blackPicture(2, 8)), blackPicture(2, 8), 1});
  return cases;
}

TEST(GuessedConcat, TheScriptIsTheTwoStepsScriptWhateverTheCountAheadReads) {
  for (const StepCase& c : blockOrConcatCases()) {
    const auto pixels = static_cast<std::uint64_t>(c.picture.pixels().size());
    ASSERT_TRUE(opaqueBlockOrConcatOpen(pixels, kWideBlock)) << c.name;
    const std::string expected = fileScript(c.picture, kWideBlock);
    ASSERT_EQ(expected.find("imgdata = (concat [ ") != std::string::npos, c.concats == 1) << c.name;
    for (const Again again : kEveryAgain) {
      for (const auto [bandRows, bufferBytes] : kBandsAndBuffers) {
        SCOPED_TRACE(std::string(c.name) + ", " + nameOf(again) + ", bands of " +
                     std::to_string(bandRows) + ", buffers of " + std::to_string(bufferBytes));
        const Written written = writeWithCountAhead(c, kWideBlock, again, bandRows, bufferBytes);
        ASSERT_TRUE(written.result.has_value());
        ASSERT_TRUE(written.result->written())
            << (written.result->failure ? written.result->failure->reason : "");
        EXPECT_EQ(written.rowsTold, c.picture.height());
        EXPECT_TRUE(written.text == expected) << written.text << "\n" << expected;
      }
    }
  }
}

// A decoding that fails, at the first band or the last, after the opening
// was put right or before: no script, and the old one kept.
TEST(GuessedNesting, AFailedDecodingLeavesTheOldScript) {
  for (const int row : {0, 24}) {
    for (const bool throws : {false, true}) {
      TempDir dir;
      {
        std::ofstream old(dir / "art.cfg", std::ios::binary);
        old << "old script";
      }
      PictureRows rows(mixedPicture(8, 25));
      if (throws) {
        rows.throwAt(row);
      } else {
        rows.failAt(row);
      }
      NoProgress quiet;
      if (throws) {
        EXPECT_THROW(static_cast<void>(
                         writeScriptFileFromRows(rows, dir / "art.cfg", quiet, kSmallLimits, 1)),
                     std::bad_alloc);
      } else {
        const std::optional<ScriptFileResult> result =
            writeScriptFileFromRows(rows, dir / "art.cfg", quiet, kSmallLimits, 1);
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->rowsFailed);
        EXPECT_FALSE(result->written());
      }
      EXPECT_EQ(readWholeFile(dir / "art.cfg"), "old script") << row;
      EXPECT_EQ(dir.entries(), std::vector<std::string>{"art.cfg"}) << row;
    }
  }
}

}  // namespace

}  // namespace pixelvane
