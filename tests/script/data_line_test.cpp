// Data lines too long for one of the game's blocks: the choice of form at the
// boundary, the blocks of the concat form, and the concats nested for the
// game's limit of 25 arguments to a command.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "bmp_builder.h"
#include "conversion_pass.h"
#include "engine_model.h"
#include "image_script.h"
#include "reference_script.h"
#include "streamed_script.h"

namespace pixelvane {

namespace {

// Pixel (x, y) of a test picture.
using PixelAt = std::function<testbmp::Rgba(int x, int y)>;

struct TestPicture {
  Picture loaded;
  std::vector<std::vector<ReferencePixel>> rows;  // the same pixels, for the reference
};

// A 32-bit picture of `width` x `height` pixels, loaded by the reader.
TestPicture makePicture(int width, int height, const PixelAt& pixelAt) {
  std::vector<std::vector<testbmp::Rgba>> rows(static_cast<std::size_t>(height));
  TestPicture picture;
  for (int y = 0; y < height; ++y) {
    auto& reference = picture.rows.emplace_back();
    for (int x = 0; x < width; ++x) {
      const testbmp::Rgba p = pixelAt(x, y);
      rows[static_cast<std::size_t>(y)].push_back(p);
      reference.push_back({p.r, p.g, p.b, p.a});
    }
  }
  picture.loaded = loadedPicture(testbmp::encode(rows, 32));
  return picture;
}

// Every group of the picture, as the one-block data line holds them.
std::string allGroups(const Picture& picture) {
  return collected(
      [&](BufferedWriter& script) {
        NoProgress progress;
        runConversionPass(picture, script, progress);
      },
      std::size_t{1} << 20);
}

// The contents of the data line's blocks (the bytes between each "[" and
// its "]"), and whether they come in a concat line.
struct DataBlocks {
  bool concat = false;
  std::vector<std::string_view> contents;
};

DataBlocks blocksOf(std::string_view script) {
  DataBlocks blocks;
  constexpr std::string_view kLineStart = "\nimgdata = ";
  constexpr std::string_view kConcatStart = "(concat";
  constexpr std::string_view kConcatEnd = ")";
  const std::size_t line = script.rfind(kLineStart);
  if (line == std::string_view::npos) {
    ADD_FAILURE() << "no data line";
    return blocks;
  }
  std::string_view rest = script.substr(line + kLineStart.size());
  if (rest.starts_with(kConcatStart)) {
    blocks.concat = true;
    if (!rest.ends_with(kConcatEnd)) ADD_FAILURE() << "the concat line does not end in \")\"";
    rest = rest.substr(kConcatStart.size(), rest.size() - kConcatStart.size() - kConcatEnd.size());
  }
  while (!rest.empty()) {
    if (blocks.concat && !rest.starts_with(" ")) break;
    if (blocks.concat) rest.remove_prefix(1);
    const std::size_t close = rest.find(']');
    if (!rest.starts_with("[") || close == std::string_view::npos) break;
    blocks.contents.push_back(rest.substr(1, close - 1));
    rest.remove_prefix(close + 1);
  }
  if (!rest.empty()) ADD_FAILURE() << "unexpected text in the data line at: " << rest.substr(0, 40);
  return blocks;
}

// The length of the group `groups` starts with: its four values.
std::size_t firstGroupLength(std::string_view groups) {
  std::size_t at = 0;
  for (int value = 0; value < 4; ++value) at = groups.find_first_not_of("0123456789", at + 1);
  return at == std::string_view::npos ? groups.size() : at;
}

std::size_t valueCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != ' ' && (at == 0 || text[at - 1] == ' ')) ++count;
  }
  return count;
}

struct LongLineCase {
  const char* name;
  int width;
  int height;
  PixelAt pixelAt;
  std::uint64_t groupBytes;  // 0: not stated, only over the limit
  bool concat;
  std::size_t firstBlock = 0;  // the first block's content; 0: not stated
  friend std::ostream& operator<<(std::ostream& out, const LongLineCase& c) {
    return out << c.name;
  }
};

// All 255 makes a 16-byte group (" 255 255 255 255"); one last pixel of
// another width brings the one block's content (a space, the groups, a
// space) to the size wanted.
PixelAt opaqueWhiteEndingIn(testbmp::Rgba last, int width, int height) {
  return [=](int x, int y) {
    return x == width - 1 && y == height - 1 ? last : testbmp::Rgba{255, 255, 255, 255};
  };
}

// Opaque white, but for the group at `index` (counted from the top left),
// which is `special`.
PixelAt opaqueWhiteWith(std::size_t index, testbmp::Rgba special, int width) {
  return [=](int x, int y) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(x) ==
                   index
               ? special
               : testbmp::Rgba{255, 255, 255, 255};
  };
}

std::vector<LongLineCase> longLineCases() {
  return {
      // 1,048,575 groups of 16 bytes and one of 13: content 16,777,215
      {"ContentOfTheLargestBlock", 1024, 1024, opaqueWhiteEndingIn({255, 255, 25, 0}, 1024, 1024),
       16777213, false},
      // ... and one of 14: content 16,777,216
      {"ContentOneByteOver", 1024, 1024, opaqueWhiteEndingIn({255, 255, 255, 0}, 1024, 1024),
       16777214, true},
      // about 40 MB of groups 8 to 16 bytes wide, so that block ends fall on
      // groups of every width
      {"FortyMegabytes", 2048, 1280,
       [](int x, int y) {
         const auto value = [&](int c) {
           return static_cast<std::uint8_t>((x * 7 + y * 13 + c * 61) & 255);
         };
         return testbmp::Rgba{value(0), value(1), value(2), value(3)};
       },
       0, true},
      // 524,287 groups of 16 bytes and one of 14 fill the first block to
      // exactly 8,388,608 bytes of content
      {"FirstBlockFilledExactly", 1024, 1100, opaqueWhiteWith(524287, {255, 255, 255, 0}, 1024), 0,
       true, 8388608},
      // with a group of 15 bytes it would take one byte more, so that group
      // starts the second block
      {"FirstBlockOneByteShort", 1024, 1100, opaqueWhiteWith(524287, {255, 255, 255, 25}, 1024), 0,
       true, 8388594},
  };
}

class LongDataLine : public testing::TestWithParam<LongLineCase> {};

TEST_P(LongDataLine, BlocksHoldEveryGroupWithinTheGamesLimits) {
  const LongLineCase& c = GetParam();
  const TestPicture picture = makePicture(c.width, c.height, c.pixelAt);
  const std::string groups = allGroups(picture.loaded);
  const PictureScan scan = scanPicture(picture.loaded);
  EXPECT_EQ(scan.groupBytes, groups.size());
  if (c.groupBytes != 0) {
    EXPECT_EQ(scan.groupBytes, c.groupBytes);
  }

  const std::string script = streamedScript(picture.loaded, std::size_t{1} << 20);
  const DataBlocks blocks = blocksOf(script);
  ASSERT_EQ(blocks.concat, c.concat);
  if (!c.concat) {
    ASSERT_EQ(blocks.contents.size(), 1u);
    EXPECT_EQ(blocks.contents[0].size(), kBlockContentLimit);
    EXPECT_TRUE(blocks.contents[0] == " " + groups + " ");
    return;
  }
  ASSERT_GE(blocks.contents.size(), 2u);
  if (c.firstBlock != 0) {
    EXPECT_EQ(blocks.contents[0].size(), c.firstBlock);
  }
  std::string joined;
  for (std::size_t n = 0; n < blocks.contents.size(); ++n) {
    const std::string_view content = blocks.contents[n];
    SCOPED_TRACE("block " + std::to_string(n));
    EXPECT_LE(content.size(), kConcatBlockLimit);
    ASSERT_TRUE(content.starts_with("  ") && content.ends_with(" ")) << content.substr(0, 20);
    const std::string_view blockGroups = content.substr(1, content.size() - 2);
    EXPECT_EQ(valueCount(blockGroups) % 4, 0u) << "a group is split";
    joined += blockGroups;
    // Greedy: the next block's first group would not have fitted.
    if (n + 1 < blocks.contents.size()) {
      const std::string_view next = blocks.contents[n + 1].substr(1);
      EXPECT_GT(content.size() + firstGroupLength(next), kConcatBlockLimit);
    }
  }
  EXPECT_TRUE(joined == groups) << "the blocks do not hold the groups in order";
}

// Streamed through a buffer of any size, the script is the one built plainly
// in memory.
TEST_P(LongDataLine, StreamedEqualsTheScriptBuiltInMemory) {
  const LongLineCase& c = GetParam();
  const TestPicture picture = makePicture(c.width, c.height, c.pixelAt);
  const std::string reference = referenceScript(picture.rows);
  for (const std::size_t bufferSize : {std::size_t{1} << 20, std::size_t{4099}, std::size_t{17}}) {
    const std::string script = streamedScript(picture.loaded, bufferSize);
    EXPECT_EQ(script.size(), reference.size()) << "buffer " << bufferSize;
    EXPECT_TRUE(script == reference) << "buffer " << bufferSize;
  }
}

INSTANTIATE_TEST_SUITE_P(Boundary, LongDataLine, testing::ValuesIn(longLineCases()),
                         [](const testing::TestParamInfo<LongLineCase>& param) {
                           return std::string(param.param.name);
                         });

// The model of the engine's reading itself: it loses what the game loses.
TEST(EngineModel, DropsTheArgumentsOfAConcatPastTheTwentyFifth) {
  const auto blocks = [](int from, int to) {
    std::string text;
    for (int n = from; n < to; ++n) text += " [ " + std::to_string(n) + " ]";
    return text;
  };
  struct Case {
    std::string value;
    std::uint64_t values, dropped;
    std::size_t mostArguments;
  };
  for (const Case& c :
       {Case{"(concat" + blocks(0, 25) + ")", 25, 0, 25},
        Case{"(concat" + blocks(0, 26) + ")", 25, 1, 26},
        Case{"(concat (concat" + blocks(0, 25) + ") (concat" + blocks(25, 27) + "))", 27, 0, 25},
        Case{"(concat" + blocks(0, 24) + " (concat" + blocks(24, 50) + "))", 49, 1, 26}}) {
    EngineModel model(true);
    model.feed(c.value);
    const EngineModel::Reading& reading = model.finish();
    SCOPED_TRACE(c.value.substr(0, 40));
    EXPECT_EQ(reading.problem, "");
    EXPECT_EQ(reading.values, c.values);
    EXPECT_EQ(reading.dropped, c.dropped);
    EXPECT_EQ(reading.mostArguments, c.mostArguments);
    for (std::size_t n = 0; n < reading.kept.size(); ++n) EXPECT_EQ(reading.kept[n], n);
  }
}

TEST(EngineModel, RefusesWhatIsNoDataLineValue) {
  for (const std::string_view value :
       {"[ 1 2", "(concat [ 1 ]", "(join [ 1 ])", "[ 1 ] [ 2 ]", "[ 256 ]", "[ 1 x ]", ""}) {
    EngineModel model(false);
    model.feed(value);
    EXPECT_NE(model.finish().problem, "") << value;
  }
}

// Small blocks, so that small pictures reach the nesting steps: a block's
// content is at most 66 bytes, four groups of " 255 255 255 255".
constexpr BlockLimits kSmallLimits{66, 66};
constexpr ReferenceLimits kSmallReferenceLimits{66, 66};

struct NestingCase {
  const char* name;
  int width;
  int height;
  PixelAt pixelAt;
  std::uint64_t blocks;  // 0: not stated
  std::size_t nesting;   // concats inside the outer one
  friend std::ostream& operator<<(std::ostream& out, const NestingCase& c) { return out << c.name; }
};

PixelAt allPixels(testbmp::Rgba pixel) {
  return [=](int, int) { return pixel; };
}

// Groups of every width from 8 to 16 bytes.
testbmp::Rgba mixedPixel(int x, int y) {
  const auto value = [&](int c) {
    return static_cast<std::uint8_t>((x * 37 + y * 101 + c * 67) * (c + 3) & 255);
  };
  return {value(0), value(1), value(2), value(3)};
}

std::vector<NestingCase> nestingCases() {
  constexpr testbmp::Rgba kWhite{255, 255, 255, 255};
  return {
      {"TwentyFiveBlocks", 10, 10, allPixels(kWhite), 25, 0},
      {"TwentySixBlocks", 101, 1, allPixels(kWhite), 26, 1},
      // 15-byte groups, four to a block: the groups' length alone would
      // allow 24 blocks, so the blocks are counted
      {"TwentySixBlocksOfShorterGroups", 101, 1, allPixels({255, 255, 255, 25}), 26, 1},
      {"SixHundredTwentyFiveBlocks", 50, 50, allPixels(kWhite), 625, 1},
      {"SixHundredTwentySixBlocks", 41, 61, allPixels(kWhite), 626, 2},
      // rows of two 15-byte groups, two rows to a block: the count takes
      // whole rows where they fit
      {"TwentySixBlocksOfNarrowRows", 2, 52, allPixels({255, 255, 255, 25}), 26, 1},
      {"MixedGroupsOverTwentyFiveBlocks", 13, 11, mixedPixel, 0, 1},
      {"MixedGroupsInNarrowRows", 3, 300, mixedPixel, 0, 1},
      // rows of 32 and 33 bytes in turn: two rows would fill a block's 66
      // bytes but for the space before its "]"
      {"RowsThatFillABlockButForItsClosingSpace", 3, 60,
       [](int x, int y) {
         if (x == 0) return testbmp::Rgba{255, 255, 255, 255};
         return testbmp::Rgba{static_cast<std::uint8_t>(x == 1 && y % 2 == 1 ? 10 : 0), 0, 0, 0};
       },
       0, 1},
      {"MixedGroupsOverSixHundredTwentyFiveBlocks", 64, 50, mixedPixel, 0, 2},
  };
}

class NestedConcats : public testing::TestWithParam<NestingCase> {};

// Read as the game reads it, the data line gives every value of the picture,
// in order, with no concat of more than 25 arguments and no block too long.
TEST_P(NestedConcats, TheGameGetsEveryValue) {
  const NestingCase& c = GetParam();
  const TestPicture picture = makePicture(c.width, c.height, c.pixelAt);
  const std::string script = streamedScript(picture.loaded, std::size_t{1} << 20, kSmallLimits);
  const std::string_view value = dataLineValue(script);
  std::string opening;
  for (std::size_t level = 0; level <= c.nesting; ++level) opening += "(concat ";
  EXPECT_TRUE(value.starts_with(opening + "[ ")) << value.substr(0, 60);

  EngineModel model(true);
  // In pieces, as a file is read.
  for (std::size_t at = 0; at < value.size(); at += 7) model.feed(value.substr(at, 7));
  const EngineModel::Reading& reading = model.finish();
  ASSERT_EQ(reading.problem, "");
  EXPECT_LE(reading.mostArguments, EngineModel::kMaxArguments);
  EXPECT_EQ(reading.dropped, 0u);
  EXPECT_LE(reading.longestBlock, kSmallLimits.concatBlock);
  std::vector<std::uint8_t> values;
  for (const auto& row : picture.rows) {
    for (const ReferencePixel& p : row) {
      for (const int channel : {p.red, p.green, p.blue, p.alpha}) {
        values.push_back(static_cast<std::uint8_t>(channel));
      }
    }
  }
  EXPECT_TRUE(reading.kept == values)
      << reading.kept.size() << " of " << values.size() << " values";
  for (const std::uint64_t blockValues : reading.blockValues) {
    EXPECT_EQ(blockValues % 4, 0u) << "a group is split";
  }
  EXPECT_EQ(countConcatBlocks(picture.loaded, kSmallLimits.concatBlock),
            reading.blockValues.size());
  if (c.blocks != 0) {
    EXPECT_EQ(reading.blockValues.size(), c.blocks);
  }
}

TEST_P(NestedConcats, StreamedEqualsTheScriptBuiltPlainly) {
  const NestingCase& c = GetParam();
  const TestPicture picture = makePicture(c.width, c.height, c.pixelAt);
  const std::string reference = referenceScript(picture.rows, "\n", kSmallReferenceLimits);
  for (const std::size_t bufferSize : {std::size_t{1} << 20, std::size_t{4099}, std::size_t{17}}) {
    EXPECT_EQ(streamedScript(picture.loaded, bufferSize, kSmallLimits), reference)
        << "buffer " << bufferSize;
  }
}

INSTANTIATE_TEST_SUITE_P(SmallBlocks, NestedConcats, testing::ValuesIn(nestingCases()),
                         [](const testing::TestParamInfo<NestingCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace

}  // namespace pixelvane
