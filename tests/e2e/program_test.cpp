// The program as a user runs it: a process with answers on standard input.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bmp_builder.h"
#include "credit_line.h"
#include "expected_dialogue.h"
#include "program_run.h"
#include "reference_script.h"
#include "temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace pixelvane {

namespace {

const std::string credit = creditLine + "\n";

struct Outcome {
  int status;
  std::string console;
};

// Runs the program in `dir` with `answers` on its standard input, and
// everything it prints (on standard output and standard error, which must
// stay empty) read from one pipe. Under Windows the program has a console of
// its own that shows no window, like a user's console whose input and output
// are redirected, or none at all (as under Wine from a pipe).
Outcome runProgram(const TempDir& dir, const std::string& answers, Pauses pauses = Pauses::Skipped,
                   bool ownConsole = true) {
  ProgramSetup setup;
  setup.dir = dir.path();
  setup.input = answers;
  setup.output = Output::Together;
  setup.pauses = pauses;
  setup.ownConsole = ownConsole;
  const ProgramRun run = runProgram(setup);
  return {run.status, run.out};
}

const std::string banner = withoutColours(expectedBanner);
const std::string firstPrompt = withoutColours(expectedFirstPrompt);
const std::string secondPrompt = withoutColours(expectedSecondPrompt);

// With the dialogue's pauses, as the program ships: the only run that keeps
// them, so that the pauses themselves are seen to change nothing.
TEST(Program, ASessionOfConversionsAndMistakes) {
  TempDir dir;
  testbmp::writeFile(dir / "pic.bmp", testbmp::encode({{{255, 0, 0, 0}, {255, 255, 255, 0}}}, 24));
  testbmp::writeFile(dir / "glass.bmp",
                     testbmp::encode({{{1, 2, 3, 4}}, {{5, 6, 7, 0}}, {{8, 9, 10, 0}}}, 32));
  const Outcome outcome =
      runProgram(dir, "missing\npic\nart\nglass.bmp\nglass art\r\n", Pauses::Kept);
  EXPECT_EQ(outcome.status, 0);
  // The line that says why "missing" did not open (picture_names_test.cpp
  // checks its words), the only line the failure adds.
  const std::size_t reasonAt =
      std::string(banner + firstPrompt + "Failed to open image!\n\n").size();
  const std::size_t reasonEnd = outcome.console.find('\n', reasonAt);
  ASSERT_NE(reasonEnd, std::string::npos);
  const std::string missingLine = outcome.console.substr(reasonAt, reasonEnd + 1 - reasonAt);
  EXPECT_EQ(
      missingLine.rfind("Tried \"missing.bmp\", \"missing\", \"missing.png\", \"missing.jpg\", "
                        "\"missing.jpeg\", \"missing.gif\", \"missing.webp\" in ",
                        0),
      0u)
      << missingLine;
  EXPECT_EQ(outcome.console,
            banner + firstPrompt + "Failed to open image!\n\n" + missingLine + firstPrompt +
                secondPrompt +
                "\nConverting Image:\t\b\b\b\b\b 100%\b\b\b\b\b 100%\b\b\b\bDone!         \n"
                "Writing data to file:\tDone!\n" +
                firstPrompt + secondPrompt +
                "\nConverting Image:\t\b\b\b\b\b  33%\b\b\b\b\b  66%\b\b\b\b\b 100%"
                "\b\b\b\bDone!         \n"
                "Alpha Channel Detected!\nWriting data to file:\tDone!\n" +
                firstPrompt);
  EXPECT_EQ(readWholeFile(dir / "art.cfg"),
            withHostLineBreaks(credit + "imgwidth = 2\nimgdata = [  255 0 0 0 255 255 255 0 ]"));
  EXPECT_EQ(readWholeFile(dir / "glass art.cfg"),
            withHostLineBreaks(
                credit + "imgwidth = 1\ndrawalpha = 1\nimgdata = [  1 2 3 4 5 6 7 0 8 9 10 0 ]"));
  EXPECT_EQ(dir.entries(),
            (std::vector<std::string>{"art.cfg", "glass art.cfg", "glass.bmp", "pic.bmp"}));
}

TEST(Program, EndsAtOnceWhenThereIsNoInput) {
  TempDir dir;
  const Outcome outcome = runProgram(dir, "");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.console, banner + firstPrompt);
}

// A name with a letter outside ASCII ('bild-\u00fc'), typed in the encoding
// the program's input arrives in, opens and writes the files of that name.
struct TypedNameCase {
  const char* name;
  std::string picture;     // the bytes typed for the picture's name
  bool ownConsole = true;  // Windows: a hidden console of its own, or none
  friend std::ostream& operator<<(std::ostream& out, const TypedNameCase& c) {
    return out << c.name;
  }
};

#ifdef _WIN32
std::string inCodePage(UINT codePage, const std::wstring& text) {
  const int size = static_cast<int>(text.size());
  const int narrowSize =
      WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(narrowSize), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), size, narrow.data(), narrowSize, nullptr, nullptr);
  return narrow;
}

// A console, hidden or not, hands the program typed text in its input code
// page, which starts as the OEM code page (437 or 850: 0x81 for the letter).
// A program with no console at all (under Wine with its input from a pipe)
// takes the ANSI code page (1252: 0xFC).
std::vector<TypedNameCase> typedNameCases() {
  return {{"ConsoleInputCodePage", inCodePage(GetOEMCP(), L"bild-\u00fc"), true},
          {"NoConsoleAnsiCodePage", inCodePage(GetACP(), L"bild-\u00fc"), false}};
}
const std::string answerEnd = "\r\n";  // what a Windows console sends for Enter
#else
// Elsewhere names are bytes; terminals send UTF-8.
std::vector<TypedNameCase> typedNameCases() { return {{"Utf8", "bild-\xC3\xBC"}}; }
const std::string answerEnd = "\n";
#endif

// Names of everything in the folder, sorted, in UTF-8 on every system.
std::vector<std::string> utf8EntriesOf(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::u8string name = entry.path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class ProgramTypedName : public testing::TestWithParam<TypedNameCase> {};

TEST_P(ProgramTypedName, OpensAndWritesTheFilesOfThatName) {
  TempDir dir;
  testbmp::writeFile(dir.path() / std::filesystem::path(u8"bild-\u00fc.bmp"),
                     testbmp::encode({{{7, 8, 9, 0}}}, 24));
  const std::string answers =
      GetParam().picture + answerEnd + GetParam().picture + " art" + answerEnd;
  const Outcome outcome = runProgram(dir, answers, Pauses::Skipped, GetParam().ownConsole);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.console, banner + firstPrompt + secondPrompt +
                                 withoutColours(expectedConversion(1, 1, false)) + firstPrompt);
  EXPECT_EQ(utf8EntriesOf(dir),
            (std::vector<std::string>{"bild-\xC3\xBC art.cfg", "bild-\xC3\xBC.bmp"}));
  EXPECT_EQ(readWholeFile(dir.path() / std::filesystem::path(u8"bild-\u00fc art.cfg")),
            withHostLineBreaks(credit + "imgwidth = 1\nimgdata = [  7 8 9 0 ]"));
}

INSTANTIATE_TEST_SUITE_P(Encodings, ProgramTypedName, testing::ValuesIn(typedNameCases()),
                         [](const testing::TestParamInfo<TypedNameCase>& param) {
                           return std::string(param.param.name);
                         });

// Names as a Windows console and a Linux terminal type them for a dropped
// file: quoted, and quoted with a space after it.
TEST(Program, TakesNamesOfDroppedFiles) {
  TempDir dir;
  testbmp::writeFile(dir / "pic.bmp", testbmp::encode({{{1, 2, 3, 0}}}, 24));
  testbmp::writeFile(dir / "my pic.bmp", testbmp::encode({{{4, 5, 6, 0}}}, 24));
  const Outcome outcome = runProgram(dir, "\"pic\"" + answerEnd + "art" + answerEnd +
                                              "'my pic.bmp' " + answerEnd + "my art" + answerEnd);
  EXPECT_EQ(outcome.status, 0);
  const std::string cycle =
      firstPrompt + secondPrompt + withoutColours(expectedConversion(1, 1, false));
  EXPECT_EQ(outcome.console, banner + cycle + cycle + firstPrompt);
  EXPECT_EQ(readWholeFile(dir / "art.cfg"),
            withHostLineBreaks(credit + "imgwidth = 1\nimgdata = [  1 2 3 0 ]"));
  EXPECT_EQ(readWholeFile(dir / "my art.cfg"),
            withHostLineBreaks(credit + "imgwidth = 1\nimgdata = [  4 5 6 0 ]"));
}

#ifdef _WIN32
// Ctrl+C while a script is being written: the temporary file goes, no script
// appears, and the process ends as an interrupted console program does. The
// test joins the program's hidden console to send the event, and reads no
// further output until then, so the program is held in the middle of its
// conversion pass.
TEST(ProgramInterrupt, CtrlCDuringAConversionLeavesNoFileBehind) {
  TempDir dir;
  const std::vector<std::vector<testbmp::Rgba>> rows(
      64, std::vector<testbmp::Rgba>(512, testbmp::Rgba{1, 2, 3, 0}));
  testbmp::writeFile(dir / "big.bmp", testbmp::encode(rows, 24));
  ProgramSetup setup;
  setup.dir = dir.path();
  setup.input = "big\r\nart\r\n";
  setup.output = Output::Together;
  RunningProgram program(setup);
  bool interrupted = false;
  while (!interrupted && program.read(std::chrono::milliseconds(100))) {
    if (program.out().find("\b\b\b\b\b") == std::string::npos) continue;
    interrupted = true;
    EXPECT_EQ(dir.entries().size(), 2U) << "the temporary script exists during the pass";
    FreeConsole();
    ASSERT_NE(AttachConsole(static_cast<DWORD>(program.id())), 0) << "error " << GetLastError();
    SetConsoleCtrlHandler(nullptr, TRUE);  // the test itself ignores the event
    EXPECT_NE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0), 0) << "error " << GetLastError();
    FreeConsole();
    AttachConsole(ATTACH_PARENT_PROCESS);
  }
  const ProgramRun run = program.finish();
  EXPECT_TRUE(interrupted);
  EXPECT_EQ(static_cast<DWORD>(run.status), static_cast<DWORD>(STATUS_CONTROL_C_EXIT));
  EXPECT_EQ(run.out.find("Done!"), std::string::npos);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"big.bmp"});
}
#endif

// A run that outlasts its deadline: the dialogue waits for an answer that
// never comes. It is killed, the test fails saying so, and what the program
// printed until then is kept.
ProgramRun hungRun;

void runPastTheDeadline() {
  const TempDir dir;
  ProgramSetup setup;
  setup.dir = dir.path();
  setup.inputKind = Input::TextLeftOpen;
  setup.output = Output::Together;
  setup.deadline = std::chrono::seconds(1);
  hungRun = runProgram(setup);
}

TEST(ProgramDeadline, ARunStillGoingIsKilledAndFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(runPastTheDeadline(), "was still running after 1 s and was killed");
  EXPECT_TRUE(hungRun.timedOut);
  EXPECT_FALSE(hungRun.exitedWith(0));
  EXPECT_EQ(hungRun.ending(), "killed at the deadline");
  EXPECT_EQ(hungRun.out, banner + firstPrompt);
}

// Each depth the reader knows, from a file built byte by byte, through the
// whole program. The pictures are 3 x 2, so rows are padded at every depth.
struct DepthCase {
  const char* name;
  std::vector<std::uint8_t> file;
  const char* data;
  bool alpha;
  friend std::ostream& operator<<(std::ostream& out, const DepthCase& c) { return out << c.name; }
};

std::vector<DepthCase> depthCases() {
  const std::vector<std::array<std::uint8_t, 4>> palette = {
      {0, 0, 0, 0}, {255, 0, 0, 9}, {0, 255, 0, 0}, {0, 0, 255, 0}};
  testbmp::BmpLayout bitfields;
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
  EXPECT_EQ(readWholeFile(dir / "out.cfg"),
            withHostLineBreaks(credit + "imgwidth = 3\n" + (alpha ? "drawalpha = 1\n" : "") +
                               "imgdata = [ " + GetParam().data + " ]"));
  EXPECT_EQ(outcome.console, banner + firstPrompt + secondPrompt +
                                 withoutColours(expectedConversion(3, 2, alpha)) + firstPrompt);
}

INSTANTIATE_TEST_SUITE_P(Depths, ProgramDepth, testing::ValuesIn(depthCases()),
                         [](const testing::TestParamInfo<DepthCase>& param) {
                           return std::string(param.param.name);
                         });

// What a data line "imgdata = ..." sets, read the way the game's script
// engine reads it: a bracketed block is its text, and "(concat ...)" joins
// the values of its arguments with single spaces. The length of each block's
// text and the number of values in it are kept for the checks.
struct DataLineValue {
  std::string error;  // empty when the line reads
  bool concat = false;
  std::string value;
  std::vector<std::size_t> blockLengths;
  std::vector<std::size_t> blockValues;
};

std::vector<std::string_view> listItems(std::string_view list) {
  std::vector<std::string_view> items;
  std::size_t at = 0;
  while ((at = list.find_first_not_of(" \t\r\n", at)) != std::string_view::npos) {
    const std::size_t end = std::min(list.find_first_of(" \t\r\n", at), list.size());
    items.push_back(list.substr(at, end - at));
    at = end;
  }
  return items;
}

DataLineValue readDataLine(std::string_view line) {
  DataLineValue result;
  const auto failed = [](std::string why) {
    DataLineValue failure;
    failure.error = std::move(why);
    return failure;
  };
  constexpr std::string_view kLineStart = "imgdata = ";
  constexpr std::string_view kConcatStart = "(concat ";
  if (!line.starts_with(kLineStart)) return failed("no \"imgdata = \"");
  std::string_view rest = line.substr(kLineStart.size());
  // One bracketed block at the front of `rest`; nested brackets belong to it.
  const auto block = [&](std::string& into) {
    int depth = 0;
    for (std::size_t at = 0; at < rest.size(); ++at) {
      depth += rest[at] == '[' ? 1 : rest[at] == ']' ? -1 : 0;
      if (depth == 0) {
        const std::string_view text = rest.substr(1, at - 1);
        into += text;
        result.blockLengths.push_back(text.size());
        result.blockValues.push_back(listItems(text).size());
        rest.remove_prefix(at + 1);
        return true;
      }
    }
    return false;
  };
  if (rest.starts_with("[")) {
    if (!block(result.value)) return failed("an unclosed block");
  } else if (rest.starts_with(kConcatStart)) {
    result.concat = true;
    rest.remove_prefix(kConcatStart.size());
    while (true) {
      const std::size_t next = rest.find_first_not_of(' ');
      if (next == std::string_view::npos) return failed("no \")\" after the concat");
      rest.remove_prefix(next);
      if (rest.starts_with(")")) break;
      if (!rest.starts_with("[")) return failed("a concat argument that is not a block");
      if (!result.value.empty()) result.value += ' ';
      if (!block(result.value)) return failed("an unclosed block");
    }
    rest.remove_prefix(1);
  } else {
    return failed("neither a block nor a concat");
  }
  if (!rest.empty()) return failed("text after the value: " + std::string(rest.substr(0, 20)));
  return result;
}

// A picture whose groups pass the game's 16,777,215 bytes for one block:
// the script joins smaller blocks with concat, each within 8,388,608 bytes
// and holding whole groups, and the game reads every value back in order.
TEST(ProgramLongDataLine, ConcatOfBlocksHoldsEveryValue) {
  constexpr int kWidth = 1280;
  constexpr int kHeight = 1024;
  const auto pixelAt = [](int x, int y) {
    return testbmp::Rgba{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                         static_cast<std::uint8_t>(x * 3 + y), static_cast<std::uint8_t>(x ^ y)};
  };
  std::vector<std::vector<testbmp::Rgba>> rows(kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) rows[static_cast<std::size_t>(y)].push_back(pixelAt(x, y));
  }
  TempDir dir;
  testbmp::writeFile(dir / "wide.bmp", testbmp::encode(rows, 32));
  rows.clear();
  const Outcome outcome = runProgram(dir, "wide" + answerEnd + "art" + answerEnd);
  EXPECT_EQ(outcome.status, 0);
  // 1,310,720 pixels: the advice after "Done!" gives the command that
  // makes a script the game draws in minutes.
  EXPECT_TRUE(outcome.console == banner + firstPrompt + secondPrompt +
                                     withoutColours(expectedConversion(kWidth, kHeight, true)) +
                                     "\"art.cfg\": 1,310,720 pixels take the game minutes to "
                                     "draw; pixelvane --size 256x wide.bmp gives 256 x 205\n" +
                                     firstPrompt)
      << "the console text differs";

  const std::string script = readWholeFile(dir / "art.cfg");
  const std::string opening = withHostLineBreaks(credit + "imgwidth = 1280\ndrawalpha = 1\n");
  ASSERT_TRUE(script.starts_with(opening)) << script.substr(0, 200);
  ASSERT_TRUE(script.ends_with(" ])")) << "no line break after the data line";
  const DataLineValue data = readDataLine(std::string_view(script).substr(opening.size()));
  ASSERT_EQ(data.error, "");
  EXPECT_TRUE(data.concat);
  ASSERT_GE(data.blockLengths.size(), 3u);
  std::size_t total = 0;
  for (std::size_t n = 0; n < data.blockLengths.size(); ++n) {
    EXPECT_LE(data.blockLengths[n], 8388608u) << "block " << n;
    EXPECT_EQ(data.blockValues[n] % 4, 0u) << "block " << n << " splits a group";
    total += data.blockLengths[n] - 2;  // a space on either side of the groups
  }
  EXPECT_GT(total + 2, 16777215u) << "the groups would have fitted one block";

  const std::vector<std::string_view> values = listItems(data.value);
  ASSERT_EQ(values.size(), std::size_t{4} * kWidth * kHeight);
  std::size_t wrong = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const testbmp::Rgba p = pixelAt(x, y);
      const std::size_t at =
          (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
      const std::array<int, 4> expected{p.r, p.g, p.b, p.a};
      for (std::size_t c = 0; c < 4; ++c) {
        if (values[at + c] != std::to_string(expected[c]) && wrong++ < 5) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") channel " << c << ": "
                        << values[at + c];
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0u);
}

}  // namespace

}  // namespace pixelvane
