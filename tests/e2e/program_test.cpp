// The program as a user runs it: a process with answers on standard input.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "credit_line.h"
#include "expected_dialogue.h"
#include "reference_script.h"
#include "temp_dir.h"

#ifdef _WIN32
#include <windows.h>

#include <functional>
#include <thread>
#else
#include <sys/wait.h>
#endif

namespace {

const std::string credit = creditLine + "\n";

struct Outcome {
  int status;
  std::string console;
};

#ifdef _WIN32
// How the program is started: with a console of its own that shows no
// window, like a user's console whose input and output are redirected, or
// sharing the test's own console (none when the tests run under Wine from a
// pipe).
enum class ConsoleOfItsOwn { yes, no };

std::wstring widened(const std::string& utf8) {
  const int size = static_cast<int>(utf8.size());
  const int wideSize = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), wideSize);
  return wide;
}

// Called with the console text so far after each piece read; the program
// waits at its next write until the call returns.
using WhileRunning = std::function<void(const std::string& console, DWORD processId)>;

// Runs the program in `dir` with `answers` written into a pipe on its
// standard input and everything it prints read from a pipe on its standard
// output (and standard error, which must stay empty).
Outcome runProgram(const TempDir& dir, const std::string& answers,
                   ConsoleOfItsOwn ownConsole = ConsoleOfItsOwn::yes,
                   const WhileRunning& whileRunning = {}) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE answersRead = nullptr;
  HANDLE answersWrite = nullptr;
  HANDLE consoleRead = nullptr;
  HANDLE consoleWrite = nullptr;
  if (CreatePipe(&answersRead, &answersWrite, &inheritable, 0) == 0 ||
      CreatePipe(&consoleRead, &consoleWrite, &inheritable, 0) == 0) {
    ADD_FAILURE() << "cannot create pipes";
    return {-1, ""};
  }
  SetHandleInformation(answersWrite, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(consoleRead, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = answersRead;
  startup.hStdOutput = consoleWrite;
  startup.hStdError = consoleWrite;
  PROCESS_INFORMATION process{};
  std::wstring commandLine = L"\"" + widened(PIXELVANE_PROGRAM) + L"\"";
  const DWORD flags = ownConsole == ConsoleOfItsOwn::yes ? CREATE_NO_WINDOW : DETACHED_PROCESS;
  const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, flags,
                                      nullptr, dir.path().c_str(), &startup, &process);
  CloseHandle(answersRead);
  CloseHandle(consoleWrite);
  if (started == 0) {
    CloseHandle(answersWrite);
    CloseHandle(consoleRead);
    ADD_FAILURE() << "cannot start " << PIXELVANE_PROGRAM << ": error " << GetLastError();
    return {-1, ""};
  }

  // The answers go in from a thread of their own, so that neither pipe can
  // fill up while the other one waits.
  std::thread feeder([&answers, answersWrite] {
    std::size_t sent = 0;
    while (sent < answers.size()) {
      DWORD written = 0;
      if (WriteFile(answersWrite, answers.data() + sent, static_cast<DWORD>(answers.size() - sent),
                    &written, nullptr) == 0) {
        break;
      }
      sent += written;
    }
    CloseHandle(answersWrite);
  });
  std::string console;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(consoleRead, chunk, sizeof chunk, &got, nullptr) != 0 && got > 0) {
    console.append(chunk, got);
    if (whileRunning) whileRunning(console, process.dwProcessId);
  }
  feeder.join();
  CloseHandle(consoleRead);

  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return {static_cast<int>(exitCode), console};
}
#else
// Runs the program in `dir` with `answers` as its standard input and its
// standard output in a file.
Outcome runProgram(const TempDir& dir, const std::string& answers) {
  writeWholeFile(dir / "answers.txt", answers);
  const std::string command = std::string("cd \"") + dir.path().string() + "\" && \"" +
                              PIXELVANE_PROGRAM + "\" < answers.txt > console.txt";
  const int raw = std::system(command.c_str());
  const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  Outcome outcome{status, readWholeFile(dir / "console.txt")};
  std::filesystem::remove(dir / "answers.txt");
  std::filesystem::remove(dir / "console.txt");
  return outcome;
}
#endif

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
            withHostLineBreaks(credit + "imgwidth = 2\nimgdata = [  255 0 0 0 255 255 255 0 ]"));
  EXPECT_EQ(readWholeFile(dir / "glass art.cfg"),
            withHostLineBreaks(credit + "imgwidth = 1\ndrawalpha = 1\nimgdata = [  1 2 3 4 5 6 7 0 8 9 10 0 ]"));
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
  std::string picture;  // the bytes typed for the picture's name
#ifdef _WIN32
  ConsoleOfItsOwn console;
#endif
  friend std::ostream& operator<<(std::ostream& out, const TypedNameCase& c) { return out << c.name; }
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
  return {{"ConsoleInputCodePage", inCodePage(GetOEMCP(), L"bild-\u00fc"), ConsoleOfItsOwn::yes},
          {"NoConsoleAnsiCodePage", inCodePage(GetACP(), L"bild-\u00fc"), ConsoleOfItsOwn::no}};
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
#ifdef _WIN32
  const Outcome outcome = runProgram(dir, answers, GetParam().console);
#else
  const Outcome outcome = runProgram(dir, answers);
#endif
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
  bool interrupted = false;
  const Outcome outcome = runProgram(
      dir, "big\r\nart\r\n", ConsoleOfItsOwn::yes,
      [&](const std::string& console, DWORD processId) {
        if (interrupted || console.find("\b\b\b\b\b") == std::string::npos) return;
        interrupted = true;
        EXPECT_EQ(dir.entries().size(), 2U) << "the temporary script exists during the pass";
        FreeConsole();
        ASSERT_NE(AttachConsole(processId), 0) << "error " << GetLastError();
        SetConsoleCtrlHandler(nullptr, TRUE);  // the test itself ignores the event
        EXPECT_NE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0), 0) << "error " << GetLastError();
        FreeConsole();
        AttachConsole(ATTACH_PARENT_PROCESS);
      });
  EXPECT_TRUE(interrupted);
  EXPECT_EQ(static_cast<DWORD>(outcome.status), static_cast<DWORD>(STATUS_CONTROL_C_EXIT));
  EXPECT_EQ(outcome.console.find("Done!"), std::string::npos);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"big.bmp"});
}
#endif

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

}  // namespace
