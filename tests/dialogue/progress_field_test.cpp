// The progress field the dialogue shows while a script is written: one
// field per pixel into a pipe, one per new figure on a screen, and the
// script itself the same either way.
#include "progress_field.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "console_recorder.h"
#include "credit_line.h"
#include "expected_dialogue.h"
#include "reference_script.h"
#include "screen_model.h"
#include "streamed_script.h"

namespace pixelvane {

namespace {

// The whole script as the converter streams it, with the console's progress
// field, through a buffer of the given size.
std::string scriptWithField(const Picture& picture, std::size_t bufferSize, Console& console) {
  ConsoleProgressField progress(console);
  return streamedScript(picture, bufferSize, progress);
}

struct PercentCase {
  int row;
  int height;
  int percent;
  friend std::ostream& operator<<(std::ostream& out, const PercentCase& c) {
    return out << "row " << c.row << " of " << c.height << " -> " << c.percent << "%";
  }
};

class ProgressPercent : public testing::TestWithParam<PercentCase> {};

TEST_P(ProgressPercent, IsTheShareOfRowsDoneRoundedDown) {
  EXPECT_EQ(progressPercent(GetParam().row, GetParam().height), GetParam().percent);
}

INSTANTIATE_TEST_SUITE_P(Rows, ProgressPercent,
                         testing::Values(PercentCase{0, 3, 33}, PercentCase{1, 3, 66},
                                         PercentCase{2, 3, 100}, PercentCase{0, 1, 100},
                                         PercentCase{0, 300, 0}, PercentCase{149, 300, 50},
                                         PercentCase{299, 300, 100}, PercentCase{0, 2, 50},
                                         // no overflow on the tallest pictures
                                         PercentCase{(1 << 28) - 1, 1 << 28, 100},
                                         PercentCase{(1 << 27) - 1, 1 << 28, 50}));

TEST(ProgressField, BacksOverThePreviousFieldAndRightAligns) {
  EXPECT_EQ(ProgressField(0).text(), "\b\b\b\b\b   0%");
  EXPECT_EQ(ProgressField(7).text(), "\b\b\b\b\b   7%");
  EXPECT_EQ(ProgressField(33).text(), "\b\b\b\b\b  33%");
  EXPECT_EQ(ProgressField(100).text(), "\b\b\b\b\b 100%");
}

TEST(ConversionPass, OneProgressFieldPerPixelAndAFlushPerNewFigure) {
  const Picture picture = loadedPicture(testbmp::encode(
      std::vector<std::vector<testbmp::Rgba>>(3, std::vector<testbmp::Rgba>(5, {1, 2, 3, 0})), 24));
  ConsoleRecorder device;
  Console console(device, 1 << 16);
  scriptWithField(picture, 1 << 16, console);
  // Each new figure is shown as soon as its first field is written; the
  // rest of the last row waits in the buffer.
  const std::string all = expectedProgress(5, 3);
  EXPECT_EQ(device.writes(), 3);
  EXPECT_EQ(device.text(), all.substr(0, all.size() - 4 * ProgressField::kSize));
  console.flush();
  EXPECT_EQ(device.text(), all);
}

struct ScreenCase {
  int width;
  int height;
  int fields;  // figures the pass goes through
  friend std::ostream& operator<<(std::ostream& out, const ScreenCase& c) {
    return out << c.width << " x " << c.height;
  }
};

class ProgressOnAScreen : public testing::TestWithParam<ScreenCase> {};

// On a screen each figure is written once, handed over at once, and the
// screen ends up showing what the pipe's field per pixel shows.
TEST_P(ProgressOnAScreen, OneFieldPerNewFigureShowingWhatThePipeShows) {
  const ScreenCase& c = GetParam();
  const Picture picture = loadedPicture(testbmp::encode(
      std::vector<std::vector<testbmp::Rgba>>(
          static_cast<std::size_t>(c.height),
          std::vector<testbmp::Rgba>(static_cast<std::size_t>(c.width), {1, 2, 3, 0})),
      24));
  ConsoleRecorder screen(true);
  Console screenConsole(screen);
  ConsoleRecorder pipe;
  Console pipeConsole(pipe);
  const std::string script = scriptWithField(picture, 1 << 16, screenConsole);
  EXPECT_EQ(screen.writes(), c.fields);
  EXPECT_EQ(scriptWithField(picture, 1 << 16, pipeConsole), script);
  screenConsole.flush();
  pipeConsole.flush();

  EXPECT_EQ(screen.text(), expectedProgressOnScreen(c.height));
  EXPECT_EQ(screen.text().size(), static_cast<std::size_t>(c.fields) * ProgressField::kSize);
  EXPECT_EQ(pipe.text(), expectedProgress(c.width, c.height));
  const std::string label = "Converting Image:\t";
  EXPECT_EQ(screenOf(label + screen.text()), screenOf(label + pipe.text()));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ProgressOnAScreen,
    testing::Values(ScreenCase{1, 1, 1}, ScreenCase{5, 3, 3}, ScreenCase{6, 7, 7},
                    // a figure per row from 1%, and every figure from 0% over several rows
                    ScreenCase{2, 100, 100}, ScreenCase{4, 300, 101}, ScreenCase{3, 1000, 101}));

struct RandomCase {
  std::uint16_t bitCount;
  int width;
  int height;
  std::size_t bufferSize;
  friend std::ostream& operator<<(std::ostream& out, const RandomCase& c) {
    return out << c.bitCount << " bits, " << c.width << " x " << c.height << ", buffer "
               << c.bufferSize;
  }
};

class StreamedScript : public testing::TestWithParam<RandomCase> {};

// The streamed file equals the one built plainly in memory, whatever the
// depth, the size and how the buffer's edges fall.
TEST_P(StreamedScript, EqualsTheScriptBuiltInMemory) {
  const RandomCase& c = GetParam();
  std::mt19937 random(static_cast<unsigned>(c.bitCount * 1000 + c.width * 31 + c.height));
  std::uniform_int_distribution<int> byte(0, 255);
  const auto next = [&] { return static_cast<std::uint8_t>(byte(random)); };
  std::vector<std::uint8_t> file;
  if (c.bitCount <= 8) {
    std::vector<std::array<std::uint8_t, 4>> palette(std::size_t{1} << c.bitCount);
    for (auto& entry : palette) entry = {next(), next(), next(), next()};
    std::vector<std::vector<std::uint8_t>> indices(static_cast<std::size_t>(c.height));
    for (auto& row : indices) {
      for (int x = 0; x < c.width; ++x)
        row.push_back(static_cast<std::uint8_t>(next() % palette.size()));
    }
    file = testbmp::encodeIndexed(indices, c.bitCount, palette);
  } else {
    std::vector<std::vector<testbmp::Rgba>> rows(static_cast<std::size_t>(c.height));
    for (auto& row : rows) {
      for (int x = 0; x < c.width; ++x) row.push_back({next(), next(), next(), next()});
    }
    file = testbmp::encode(rows, c.bitCount);
  }
  const Picture picture = loadedPicture(file);
  ASSERT_EQ(picture.width(), c.width);
  ConsoleRecorder device;
  Console console(device);
  const std::string reference = referenceScript(referenceRows(picture));
  EXPECT_EQ(scriptWithField(picture, c.bufferSize, console), reference);
  // The scan's total is the length of the groups between "imgdata = [ " and " ]".
  EXPECT_EQ(scanPicture(picture).groupBytes, oneBlockGroupBytes(reference));
  console.flush();
  EXPECT_EQ(device.text(), expectedProgress(c.width, c.height));
}

INSTANTIATE_TEST_SUITE_P(
    Depths, StreamedScript,
    testing::Values(RandomCase{1, 13, 7, 1 << 20}, RandomCase{4, 9, 5, 1 << 20},
                    RandomCase{8, 31, 17, 1 << 20}, RandomCase{16, 5, 11, 1 << 20},
                    RandomCase{24, 37, 19, 1 << 20}, RandomCase{32, 23, 29, 1 << 20},
                    // buffers that end mid-row, and one barely larger than a group
                    RandomCase{24, 37, 19, 100}, RandomCase{32, 23, 29, 17},
                    RandomCase{8, 1, 1, 16}, RandomCase{24, 1, 64, 33}));

}  // namespace

}  // namespace pixelvane
