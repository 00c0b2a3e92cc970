// Data lines too long for one of the game's blocks: the choice of form at the
// boundary, and the blocks of the concat form.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bmp_builder.h"
#include "conversion_pass.h"
#include "image_script.h"
#include "load_picture.h"
#include "reference_script.h"
#include "script_writer.h"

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
  const std::vector<std::uint8_t> file = testbmp::encode(rows, 32);
  std::istringstream in(std::string(file.begin(), file.end()));
  LoadResult result = loadPicture(in);
  EXPECT_EQ(result.code, LoadCode::Complete);
  picture.loaded = std::move(result.picture);
  return picture;
}

class NoProgress final : public PassProgress {
 public:
  void startRow(int, int, std::size_t) override {}
};

std::string collect(const std::function<void(BufferedWriter&)>& write, std::size_t bufferSize) {
  std::string text;
  BufferedWriter script(
      [&text](const char* data, std::size_t size) {
        text.append(data, size);
        return true;
      },
      bufferSize);
  write(script);
  script.flush();
  return text;
}

// The whole script as the writer streams it.
std::string streamedScript(const Picture& picture, std::size_t bufferSize) {
  return collect(
      [&](BufferedWriter& script) {
        NoProgress progress;
        writeImageScript(picture, script, progress, "\n");
      },
      bufferSize);
}

// Every group of the picture, as the one-block data line holds them.
std::string allGroups(const Picture& picture) {
  return collect(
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
  const std::size_t line = script.rfind("\nimgdata = ");
  if (line == std::string_view::npos) {
    ADD_FAILURE() << "no data line";
    return blocks;
  }
  std::string_view rest = script.substr(line + 11);
  if (rest.starts_with("(concat")) {
    blocks.concat = true;
    if (!rest.ends_with(")")) ADD_FAILURE() << "the concat line does not end in \")\"";
    rest = rest.substr(7, rest.size() - 8);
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
    EXPECT_EQ(blocks.contents[0].size(), 16777215u);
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
    EXPECT_LE(content.size(), 8388608u);
    ASSERT_TRUE(content.starts_with("  ") && content.ends_with(" ")) << content.substr(0, 20);
    const std::string_view blockGroups = content.substr(1, content.size() - 2);
    EXPECT_EQ(valueCount(blockGroups) % 4, 0u) << "a group is split";
    joined += blockGroups;
    // Greedy: the next block's first group would not have fitted.
    if (n + 1 < blocks.contents.size()) {
      const std::string_view next = blocks.contents[n + 1].substr(1);
      EXPECT_GT(content.size() + firstGroupLength(next), 8388608u);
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

}  // namespace

}  // namespace pixelvane
