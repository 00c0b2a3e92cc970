// The program as a user runs it: a process with answers on standard input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "expected_dialogue.h"
#include "temp_dir.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace {

const std::string credit =
    "echo \"^f1This image was converted using ^f7Tarnwick's ^f1Pixelvane(ver.^f1.1^f1).\"\n";

struct Outcome {
  int status;
  std::string console;
};

// Runs the program in `dir` with `answers` as its standard input and its
// standard output in a file.
Outcome runProgram(const TempDir& dir, const std::string& answers) {
  writeWholeFile(dir / "answers.txt", answers);
  const std::string command = std::string("cd \"") + dir.path().string() + "\" && " +
                              PIXELVANE_LAUNCHER + " \"" + PIXELVANE_PROGRAM +
                              "\" < answers.txt > console.txt";
  const int raw = std::system(command.c_str());
#ifdef _WIN32
  const int status = raw;
#else
  const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
  Outcome outcome{status, readWholeFile(dir / "console.txt")};
  std::filesystem::remove(dir / "answers.txt");
  std::filesystem::remove(dir / "console.txt");
  return outcome;
}

const std::string banner = withoutColours(expectedBanner);
const std::string firstPrompt = withoutColours(expectedFirstPrompt);
const std::string secondPrompt = withoutColours(expectedSecondPrompt);

TEST(Program, ASessionOfConversionsAndMistakes) {
  TempDir dir;
  testbmp::writeFile(dir / "pic.bmp", testbmp::encode({{{255, 0, 0, 0}, {255, 255, 255, 0}}}, 24));
  testbmp::writeFile(dir / "glass.bmp",
                     testbmp::encode({{{1, 2, 3, 4}}, {{5, 6, 7, 0}}, {{8, 9, 10, 0}}}, 32));
  const Outcome outcome =
      runProgram(dir, "missing\npic\nart\nglass.bmp\nglass art\r\n");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.console,
            banner + firstPrompt + "Failed to open image!\n\n" +
                firstPrompt + secondPrompt +
                "\nConverting Image:\t\b\b\b\b\b 100%\b\b\b\b\b 100%\b\b\b\bDone!         \n"
                "Writing data to file:\tDone!\n" +
                firstPrompt + secondPrompt +
                "\nConverting Image:\t\b\b\b\b\b  33%\b\b\b\b\b  66%\b\b\b\b\b 100%"
                "\b\b\b\bDone!         \n"
                "Alpha Channel Detected!\nWriting data to file:\tDone!\n" +
                firstPrompt);
  EXPECT_EQ(readWholeFile(dir / "art.cfg"),
            credit + "imgwidth = 2\nimgdata = [  255 0 0 0 255 255 255 0 ]");
  EXPECT_EQ(readWholeFile(dir / "glass art.cfg"),
            credit + "imgwidth = 1\ndrawalpha = 1\nimgdata = [  1 2 3 4 5 6 7 0 8 9 10 0 ]");
  EXPECT_EQ(dir.entries(),
            (std::vector<std::string>{"art.cfg", "glass art.cfg", "glass.bmp", "pic.bmp"}));
}

TEST(Program, EndsAtOnceWhenThereIsNoInput) {
  TempDir dir;
  const Outcome outcome = runProgram(dir, "");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.console, banner + firstPrompt);
}

// Each depth the reader knows, from a file built byte by byte, through the
// whole program. The pictures are 3 x 2, so rows are padded at every depth.
struct DepthCase {
  const char* name;
  std::vector<std::uint8_t> file;
  const char* data;
  bool alpha;
};

std::vector<DepthCase> depthCases() {
  const std::vector<std::array<std::uint8_t, 4>> palette = {
      {0, 0, 0, 0}, {255, 0, 0, 9}, {0, 255, 0, 0}, {0, 0, 255, 0}};
  testbmp::BmpSpec bitfields;
  bitfields.width = 3;
  bitfields.height = 2;
  bitfields.bitCount = 16;
  bitfields.compression = 3;
  bitfields.masks = {0xF800, 0x07E0, 0x001F};  // 5-6-5
  // Bottom row: white, pure green, black; top row: red, blue, grey (0x8410).
  bitfields.pixelData = {0xFF, 0xFF, 0xE0, 0x07, 0x00, 0x00, 0, 0,
                         0x00, 0xF8, 0x1F, 0x00, 0x10, 0x84, 0, 0};
  return {
      {"OneBit", testbmp::encodeIndexed({{1, 0, 1}, {0, 1, 1}}, 1, {palette[0], palette[1]}),
       " 0 0 255 9 0 0 0 0 0 0 255 9 0 0 0 0 0 0 255 9 0 0 255 9", true},
      {"FourBit", testbmp::encodeIndexed({{3, 2, 1}, {0, 3, 2}}, 4, palette),
       " 255 0 0 0 0 255 0 0 0 0 255 9 0 0 0 0 255 0 0 0 0 255 0 0", true},
      {"EightBit", testbmp::encodeIndexed({{2, 2, 3}, {1, 0, 0}}, 8, palette),
       " 0 255 0 0 0 255 0 0 255 0 0 0 0 0 255 9 0 0 0 0 0 0 0 0", true},
      {"SixteenBit",
       testbmp::encode({{{255, 255, 255, 0}, {8, 16, 24, 0}, {7, 7, 7, 0}},
                        {{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 0, 255, 0}}},
                       16),
       " 248 248 248 0 8 16 24 0 0 0 0 0 0 0 0 0 248 0 0 0 0 0 248 0", false},
      {"SixteenBitFields", testbmp::build(bitfields),
       " 248 0 0 0 0 0 248 0 128 128 128 0 248 248 248 0 0 248 0 0 0 0 0 0", false},
      {"TwentyFourBit",
       testbmp::encode({{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}},
                        {{13, 14, 15, 16}, {17, 18, 19, 20}, {21, 22, 23, 24}}},
                       24),
       " 1 2 3 0 5 6 7 0 9 10 11 0 13 14 15 0 17 18 19 0 21 22 23 0", false},
      {"ThirtyTwoBit",
       testbmp::encode({{{1, 2, 3, 0}, {5, 6, 7, 8}, {9, 10, 11, 12}},
                        {{13, 14, 15, 16}, {17, 18, 19, 20}, {21, 22, 23, 255}}},
                       32),
       " 1 2 3 0 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 255", true},
  };
}

class ProgramDepth : public testing::TestWithParam<DepthCase> {};

TEST_P(ProgramDepth, WritesTheExactScript) {
  TempDir dir;
  testbmp::writeFile(dir / "in.bmp", GetParam().file);
  const Outcome outcome = runProgram(dir, "in\nout\n");
  EXPECT_EQ(outcome.status, 0);
  const bool alpha = GetParam().alpha;
  EXPECT_EQ(readWholeFile(dir / "out.cfg"), credit + "imgwidth = 3\n" +
                                                (alpha ? "drawalpha = 1\n" : "") +
                                                "imgdata = [ " + GetParam().data + " ]");
  EXPECT_EQ(outcome.console, banner + firstPrompt + secondPrompt +
                                 withoutColours(expectedConversion(3, 2, alpha)) + firstPrompt);
}

INSTANTIATE_TEST_SUITE_P(Depths, ProgramDepth, testing::ValuesIn(depthCases()),
                         [](const testing::TestParamInfo<DepthCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
