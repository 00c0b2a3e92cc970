// A bitmap's script written as its rows are read from the file: the bytes
// of the whole picture's script at each depth that streams, bottom-up and
// top-down, on both sides of every bound of the data line's form; the two
// steps where the size leaves the form open or the pixels may have alpha;
// and a file that grows shorter on the way leaving the old script.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "conversion_pass.h"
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

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Depth {
  const char* name;
  std::uint16_t bitCount;
  bool topDown;
  bool streams;  // false where the pixels may have alpha
};

const Depth kDepths[] = {
    {"OneBit", 1, false, true},         {"FourBitTopDown", 4, true, true},
    {"EightBit", 8, false, true},       {"SixteenBitTopDown", 16, true, true},
    {"TwentyFourBit", 24, false, true}, {"TwentyFourBitTopDown", 24, true, true},
    {"ThirtyTwoBit", 32, false, false},
};

// A bitmap of the sample picture at a depth; palette entries with a fourth
// byte of 0, as most writers leave it.
std::vector<std::uint8_t> bitmapOf(const Depth& depth, int width, int height) {
  testbmp::BmpLayout plan;
  plan.width = width;
  plan.height = depth.topDown ? -height : height;
  plan.bitCount = depth.bitCount;
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  if (depth.bitCount <= 8) {
    plan.palette = testbmp::samplePalette(std::size_t{1} << depth.bitCount);
    for (auto& entry : plan.palette) entry[3] = 0;
    plan.pixelData = testbmp::storeIndexRows(testbmp::sampleIndices(w, h, depth.bitCount),
                                             depth.bitCount, depth.topDown);
  } else {
    plan.pixelData =
        testbmp::storeRows(testbmp::samplePicture(w, h), depth.bitCount, depth.topDown);
  }
  return testbmp::build(plan);
}

struct Size {
  int width;
  int height;
  bool formSettled;  // the size alone decides the data line's form
};

// One block; open; one concat; open where it may nest; nested once, of
// widths that are not a multiple of 4; open where it may nest twice;
// nested twice.
const Size kSizes[] = {{2, 2, true},   {1, 5, false},   {3, 3, true},
                       {8, 11, false}, {3, 67, true},   {67, 3, true},
                       {27, 81, true}, {4, 547, false}, {3, 1667, true}};

TEST(StreamedBitmap, WritesTheWholePicturesScriptOrLeavesItToTheTwoSteps) {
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
      for (const int bandRows : {1, 4, 5000}) {
        OpenedRows opened = openPictureRows(dir / "art.bmp");
        ASSERT_TRUE(opened.rows);
        const std::optional<ScriptFileResult> result =
            writeScriptFileFromRows(*opened.rows, dir / "art.cfg", quiet, kSmallLimits, bandRows);
        if (!depth.streams || !size.formSettled) {
          EXPECT_FALSE(result.has_value()) << "bands of " << bandRows;
          EXPECT_FALSE(fs::exists(dir / "art.cfg"));
          // The rows are untouched, for the whole load the two steps make.
          load_test::expectSameLoad(opened.rows->readWhole(), whole, name);
          continue;
        }
        ASSERT_TRUE(result.has_value()) << "bands of " << bandRows;
        ASSERT_TRUE(result->written()) << "bands of " << bandRows;
        EXPECT_EQ(fileText(dir / "art.cfg"), expected) << "bands of " << bandRows;
        fs::remove(dir / "art.cfg");
      }
    }
  }
}

// The bitmap is cut after its rows were opened, before the first band a
// bottom-up file reads (its top rows, stored last) or midway through a
// top-down one: no script is written and the old one stays.
TEST(StreamedBitmap, AFileThatGrowsShorterOnTheWayLeavesTheOldScript) {
  for (const bool topDown : {false, true}) {
    SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
    TempDir dir;
    const Depth depth{"TwentyFourBit", 24, topDown, true};
    const std::vector<std::uint8_t> bytes = bitmapOf(depth, 3, 300);
    testbmp::writeFile(dir / "art.bmp", bytes);
    {
      std::ofstream old(dir / "art.cfg", std::ios::binary);
      old << "old script";
    }
    OpenedRows opened = openPictureRows(dir / "art.bmp");
    ASSERT_TRUE(opened.rows);
    fs::resize_file(dir / "art.bmp", bytes.size() - 150 * testbmp::rowBytes(3, 24));
    NoProgress quiet;
    const std::optional<ScriptFileResult> result =
        writeScriptFileFromRows(*opened.rows, dir / "art.cfg", quiet, kSmallLimits, 20);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->rowsFailed);
    EXPECT_FALSE(result->written());
    EXPECT_EQ(fileText(dir / "art.cfg"), "old script");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"art.bmp", "art.cfg"}));
    const LoadResult failure = opened.rows->failure();
    EXPECT_EQ(failure.code, LoadCode::CutShort);
    EXPECT_EQ(failure.reason,
              "the file became shorter while it was read: its pixel data no longer holds all "
              "300 rows");
  }
}

}  // namespace

}  // namespace pixelvane
