// A bitmap's script written as its rows are read from the file: the bytes
// of the whole picture's script at every depth, bottom-up and top-down, on
// both sides of every bound of the data line's form, with and without
// alpha, in one pass where the size settles the opening and after a first
// pass elsewhere; a file that grows shorter on the way, and one that
// changes between the passes, leaving the old script.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "bmp_builder.h"
#include "conversion_pass.h"
#include "image_script.h"
#include "line_break.h"
#include "load_picture.h"
#include "picture_loading.h"
#include "row_loading.h"
#include "script_writer.h"
#include "streamed_script.h"
#include "temp_dir.h"

namespace pixelvane {

namespace {

namespace fs = std::filesystem;

// As in the streamed script's own tests: blocks of at most 66 bytes, so
// that the form is open from 5 to 8 pixels and from 88 to 200, a concat
// nests surely once from 201 pixels and twice from 5001.
constexpr BlockLimits kSmallLimits{66, 66};

// A streamed script that failed on the way: no script written, the old
// one as it was, no temporary file left beside the bitmap, and the rows'
// failure with its code and words.
void expectOldScriptKept(const std::optional<ScriptFileResult>& result, const TempDir& dir,
                         const RowSource& rows, LoadCode code, const std::string& reason) {
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->rowsFailed);
  EXPECT_FALSE(result->written());
  EXPECT_EQ(readWholeFile(dir / "art.cfg"), "old script");
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"art.bmp", "art.cfg"}));
  const LoadResult failure = rows.failure();
  EXPECT_EQ(failure.code, code);
  EXPECT_EQ(failure.reason, reason);
}

// What a 32-bit bitmap, or a palette's fourth bytes, hold as alpha.
enum class Alpha {
  None,      // a depth without alpha
  Zero,      // every fourth byte 0, as most writers leave them
  LastOnly,  // 0 but for the bottom right pixel, which a pass from the top reaches last
  Sample,    // the sample picture's own, on every pixel
  // Not the sample: white with Alpha 255 (groups of 16 bytes), every fourth
  // pixel black with Alpha 0 (8 bytes), so that a block of 66 bytes takes
  // three and one, 56 bytes, where the same groups gathered would fill it.
  LongAndShort,
};

struct Depth {
  const char* name;
  std::uint16_t bitCount;
  bool topDown;
  Alpha alpha;
};

const Depth kDepths[] = {
    {"OneBit", 1, false, Alpha::Zero},
    {"FourBitTopDown", 4, true, Alpha::Zero},
    {"EightBit", 8, false, Alpha::Zero},
    {"EightBitPaletteAlpha", 8, false, Alpha::Sample},
    {"SixteenBitTopDown", 16, true, Alpha::None},
    {"TwentyFourBit", 24, false, Alpha::None},
    {"TwentyFourBitTopDown", 24, true, Alpha::None},
    {"ThirtyTwoBitAlphaZero", 32, false, Alpha::Zero},
    {"ThirtyTwoBitAlphaZeroTopDown", 32, true, Alpha::Zero},
    {"ThirtyTwoBitOneAlpha", 32, false, Alpha::LastOnly},
    {"ThirtyTwoBitOneAlphaTopDown", 32, true, Alpha::LastOnly},
    {"ThirtyTwoBit", 32, false, Alpha::Sample},
};

// A bitmap of the sample picture at a depth, its alpha as `depth` has it.
std::vector<std::uint8_t> bitmapOf(const Depth& depth, int width, int height) {
  testbmp::BmpLayout plan;
  plan.width = width;
  plan.height = depth.topDown ? -height : height;
  plan.bitCount = depth.bitCount;
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  if (depth.bitCount <= 8) {
    plan.palette = testbmp::samplePalette(std::size_t{1} << depth.bitCount);
    if (depth.alpha == Alpha::Zero) {
      for (auto& entry : plan.palette) entry[3] = 0;
    }
    plan.pixelData = testbmp::storeIndexRows(testbmp::sampleIndices(w, h, depth.bitCount),
                                             depth.bitCount, depth.topDown);
  } else {
    std::vector<std::vector<testbmp::Rgba>> rows = testbmp::samplePicture(w, h);
    if (depth.alpha == Alpha::Zero || depth.alpha == Alpha::LastOnly) {
      for (auto& row : rows) {
        for (testbmp::Rgba& pixel : row) pixel.a = 0;
      }
    }
    if (depth.alpha == Alpha::LastOnly) rows.back().back().a = 1;
    if (depth.alpha == Alpha::LongAndShort) {
      for (std::size_t y = 0; y < h; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
          rows[y][x] =
              (y * w + x) % 4 == 3 ? testbmp::Rgba{0, 0, 0, 0} : testbmp::Rgba{255, 255, 255, 255};
        }
      }
    }
    plan.pixelData = testbmp::storeRows(rows, depth.bitCount, depth.topDown);
  }
  return testbmp::build(plan);
}

// Which step of the data line's form the picture's size leaves open.
enum class Open { No, OneBlockOrConcat, NestingOrNot, NestingOnceOrTwice };

struct Size {
  int width;
  int height;
  Open open;
};

// One block; open between one block and a concat; one concat; open where
// it may nest; nested once, of widths that are not a multiple of 4; open
// where it may nest twice; nested twice.
const Size kSizes[] = {
    {2, 2, Open::No},
    {1, 5, Open::OneBlockOrConcat},
    {2, 3, Open::OneBlockOrConcat},
    {7, 1, Open::OneBlockOrConcat},
    {2, 4, Open::OneBlockOrConcat},
    {3, 3, Open::No},
    {8, 11, Open::NestingOrNot},
    {10, 10, Open::NestingOrNot},
    {4, 30, Open::NestingOrNot},
    {13, 15, Open::NestingOrNot},
    {3, 67, Open::No},
    {67, 3, Open::No},
    {27, 81, Open::No},
    {4, 547, Open::NestingOnceOrTwice},
    {3, 1667, Open::No},
};

// The data line's form in a script: 0 for one block, else the levels of
// concat around its first block.
std::size_t concatLevels(const std::string& script) {
  const std::size_t line = script.find("imgdata = ");
  const std::size_t block = script.find('[', line);
  std::size_t levels = 0;
  for (std::size_t at = script.find("(concat", line); at < block;
       at = script.find("(concat", at + 1)) {
    ++levels;
  }
  return levels;
}

// Every bitmap that streams writes the whole picture's script, through a
// first pass over its rows where its size leaves the data line's form open
// or its pixels may have alpha; the open sizes land on both sides of each
// step, so each side of each is checked.
TEST(StreamedBitmap, WritesTheWholePicturesScript) {
  std::map<Open, std::set<std::size_t>> formsOfOpenSizes;
  for (const Depth& depth : kDepths) {
    for (const Size& size : kSizes) {
      const std::string name = std::string(depth.name) + " " + std::to_string(size.width) + " x " +
                               std::to_string(size.height);
      SCOPED_TRACE(name);
      TempDir dir;
      testbmp::writeFile(dir / "art.bmp", bitmapOf(depth, size.width, size.height));
      const LoadResult whole = loadPictureFile(dir / "art.bmp");
      ASSERT_EQ(whole.code, LoadCode::Complete);
      NoProgress quiet;
      const std::string expected = collected(
          [&](BufferedWriter& script) {
            writeImageScript(whole.picture, script, quiet, hostLineBreak(), kSmallLimits);
          },
          std::size_t{1} << 20);
      EXPECT_EQ(expected.find("drawalpha") != std::string::npos,
                depth.alpha == Alpha::LastOnly || depth.alpha == Alpha::Sample);
      if (size.open != Open::No) formsOfOpenSizes[size.open].insert(concatLevels(expected));
      // A first pass in order, and in parts of 16 pixels (as many as four
      // threads) from 32 pixels on.
      for (const std::size_t partPixels : {kMeasurePartPixels, std::size_t{16}}) {
        for (const int bandRows : {1, 4, 5000}) {
          const std::string bands =
              "bands of " + std::to_string(bandRows) + ", parts of " + std::to_string(partPixels);
          OpenedRows opened = openPictureRows(dir / "art.bmp");
          ASSERT_TRUE(opened.rows);
          const std::optional<ScriptFileResult> result = writeScriptFileFromRows(
              *opened.rows, dir / "art.cfg", quiet, kSmallLimits, bandRows, partPixels);
          ASSERT_TRUE(result.has_value()) << bands;
          ASSERT_TRUE(result->written()) << bands;
          EXPECT_EQ(result->drawAlpha, whole.picture.anyAlpha()) << bands;
          EXPECT_EQ(readWholeFile(dir / "art.cfg"), expected) << bands;
          fs::remove(dir / "art.cfg");
        }
      }
    }
  }
  EXPECT_EQ(formsOfOpenSizes[Open::OneBlockOrConcat], (std::set<std::size_t>{0, 1}));
  EXPECT_EQ(formsOfOpenSizes[Open::NestingOrNot], (std::set<std::size_t>{1, 2}));
  EXPECT_EQ(formsOfOpenSizes[Open::NestingOnceOrTwice], (std::set<std::size_t>{2}));
}

// The bitmap is cut after its rows were opened, before the first band a
// bottom-up file reads (its top rows, stored last) or midway through a
// top-down one, with one pass or before a first pass in parts: no script
// is written and the old one stays.
TEST(StreamedBitmap, AFileThatGrowsShorterOnTheWayLeavesTheOldScript) {
  for (const bool topDown : {false, true}) {
    for (const bool alphaZero : {false, true}) {
      SCOPED_TRACE(std::string(topDown ? "top-down" : "bottom-up") +
                   (alphaZero ? ", 32 bits, in parts" : ", 24 bits"));
      TempDir dir;
      const Depth depth = alphaZero ? Depth{"ThirtyTwoBitAlphaZero", 32, topDown, Alpha::Zero}
                                    : Depth{"TwentyFourBit", 24, topDown, Alpha::None};
      const std::vector<std::uint8_t> bytes = bitmapOf(depth, 3, 300);
      testbmp::writeFile(dir / "art.bmp", bytes);
      {
        std::ofstream old(dir / "art.cfg", std::ios::binary);
        old << "old script";
      }
      OpenedRows opened = openPictureRows(dir / "art.bmp");
      ASSERT_TRUE(opened.rows);
      fs::resize_file(dir / "art.bmp", bytes.size() - 150 * testbmp::rowBytes(3, depth.bitCount));
      NoProgress quiet;
      const std::optional<ScriptFileResult> result =
          writeScriptFileFromRows(*opened.rows, dir / "art.cfg", quiet, kSmallLimits, 20, 16);
      expectOldScriptKept(result, dir, *opened.rows, LoadCode::CutShort,
                          "the file became shorter while it was read: its pixel data no longer "
                          "holds all 300 rows");
    }
  }
}

// Progress that changes the file as the second pass starts writing: the
// reading thread is then at most a ring of bands ahead.
class ChangeAtFirstRow final : public PassProgress {
 public:
  explicit ChangeAtFirstRow(std::function<void()> change) : change_(std::move(change)) {}
  void startRow(int row, int, std::size_t) override {
    if (row == 0 && change_) {
      change_();
      change_ = nullptr;
    }
  }

 private:
  std::function<void()> change_;
};

// The stored bytes of the picture's row `row` (0 = the top) in the bitmap
// `file` of `height` rows whose pixel data ends the file.
std::span<std::uint8_t> storedRow(std::vector<std::uint8_t>& file, const Depth& depth, int width,
                                  int height, int row) {
  const std::size_t rowBytes = testbmp::rowBytes(width, depth.bitCount);
  const std::size_t pixelData = file.size() - rowBytes * static_cast<std::size_t>(height);
  const int stored = depth.topDown ? row : height - 1 - row;
  return {file.data() + pixelData + rowBytes * static_cast<std::size_t>(stored), rowBytes};
}

// The bitmap changes between the first pass, which settled the script's
// opening, and the second, below the rows read ahead: in the groups'
// length, in alpha where there was none, in the one pixel of alpha going
// away, or with the same length and alpha in the blocks' breaks. No script
// is written, the old one stays, and the reason says the file changed.
TEST(StreamedBitmap, AFileChangedBetweenThePassesLeavesTheOldScript) {
  // A size that leaves the nesting open: bitmaps of 32 bits, which may
  // hold alpha, take a first pass there (24 bits, without alpha, would be
  // read once, the nesting guessed). Rows from kChanged on change, below
  // the 60 rows a ring of three bands of 20 reads ahead.
  constexpr int kWidth = 8;
  constexpr int kHeight = 340;
  constexpr int kChanged = 80;
  using Change = void (*)(std::vector<std::uint8_t>&, const Depth&);
  const struct {
    const char* name;
    Depth depth;
    Change change;
  } cases[] = {
      {"shorter groups",
       {"ThirtyTwoBitAlphaZero", 32, true, Alpha::Zero},
       [](std::vector<std::uint8_t>& file, const Depth& depth) {
         for (int row = kChanged; row < kHeight; ++row) {
           for (std::uint8_t& byte : storedRow(file, depth, kWidth, kHeight, row)) byte = 0;
         }
       }},
      {"alpha where there was none",
       {"ThirtyTwoBitAlphaZero", 32, true, Alpha::Zero},
       [](std::vector<std::uint8_t>& file, const Depth& depth) {
         storedRow(file, depth, kWidth, kHeight, kChanged)[3] = 5;
       }},
      {"the one pixel of alpha gone",
       {"ThirtyTwoBitOneAlpha", 32, false, Alpha::LastOnly},
       [](std::vector<std::uint8_t>& file, const Depth& depth) {
         storedRow(file, depth, kWidth, kHeight, kHeight - 1)[4 * kWidth - 1] = 0;
       }},
      {"the same groups gathered",
       {"ThirtyTwoBitLongAndShort", 32, true, Alpha::LongAndShort},
       [](std::vector<std::uint8_t>& file, const Depth& depth) {
         // The long groups first, then the short: the same length and
         // alpha, in blocks full to their end, too few to nest twice.
         std::vector<std::uint8_t> pixels;
         for (int row = kChanged; row < kHeight; ++row) {
           const std::span<std::uint8_t> stored = storedRow(file, depth, kWidth, kHeight, row);
           pixels.insert(pixels.end(), stored.begin(), stored.end());
         }
         std::sort(pixels.begin(), pixels.end(), std::greater<>());
         for (int row = kChanged; row < kHeight; ++row) {
           const auto at = static_cast<std::size_t>(row - kChanged) * 4 * kWidth;
           std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(at), 4 * kWidth,
                       storedRow(file, depth, kWidth, kHeight, row).begin());
         }
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::vector<std::uint8_t> bytes = bitmapOf(c.depth, kWidth, kHeight);
    std::vector<std::uint8_t> changed = bytes;
    c.change(changed, c.depth);
    ASSERT_EQ(changed.size(), bytes.size());
    ASSERT_NE(changed, bytes);
    testbmp::writeFile(dir / "art.bmp", changed);
    const LoadResult after = loadPictureFile(dir / "art.bmp");
    testbmp::writeFile(dir / "art.bmp", bytes);
    const LoadResult before = loadPictureFile(dir / "art.bmp");
    ASSERT_EQ(after.code, LoadCode::Complete);
    // The change is one the second pass must see: the groups' length or
    // alpha differ, or the opening of the changed file's script does.
    NoProgress quiet;
    const auto opening = [&quiet](const Picture& picture) {
      const std::string script = collected(
          [&](BufferedWriter& out) {
            writeImageScript(picture, out, quiet, hostLineBreak(), kSmallLimits);
          },
          std::size_t{1} << 20);
      return script.substr(0, script.find('['));
    };
    const PictureScan was = scanPicture(before.picture);
    const PictureScan is = scanPicture(after.picture);
    ASSERT_TRUE(was.groupBytes != is.groupBytes || was.drawAlpha != is.drawAlpha ||
                opening(before.picture) != opening(after.picture));
    {
      std::ofstream old(dir / "art.cfg", std::ios::binary);
      old << "old script";
    }
    OpenedRows opened = openPictureRows(dir / "art.bmp");
    ASSERT_TRUE(opened.rows);
    ChangeAtFirstRow changing([&] {
      // Over the file in place: never shorter, not even for a moment.
      std::fstream file(dir / "art.bmp", std::ios::binary | std::ios::in | std::ios::out);
      file.write(reinterpret_cast<const char*>(changed.data()),
                 static_cast<std::streamsize>(changed.size()));
    });
    const std::optional<ScriptFileResult> result =
        writeScriptFileFromRows(*opened.rows, dir / "art.cfg", changing, kSmallLimits, 20);
    expectOldScriptKept(result, dir, *opened.rows, LoadCode::Broken,
                        "the file changed while it was read: its pixel data, read twice, "
                        "differed the second time");
  }
}

}  // namespace

}  // namespace pixelvane
