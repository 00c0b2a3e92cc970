// The real program under interrupts and at the end of its input: whatever
// happens, an existing script survives, no temporary file is left and the
// terminal gets its own colours back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "program_run.h"
#include "reference_script.h"
#include "temp_dir.h"

namespace pixelvane {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kOldScript = "// an earlier script\n";
const std::string kFirstPrompt = "Gimmie a file to convert: (Ideally in this same dir)\n";

// A picture big enough that writing its script takes a while (2048 x 2048:
// some 60 MiB of script).
void writeBigPicture(const fs::path& path) {
  testbmp::writeFile(path, testbmp::patternSquare(2048));
}

bool hasTemporaryFile(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().find(".tmp") != std::string::npos) return true;
  }
  return false;
}

// Waits until the temporary script appears, taking the program's output
// meanwhile so that it never blocks on a full pipe or terminal.
bool waitForTemporaryFile(const fs::path& dir, RunningProgram& program) {
  while (!hasTemporaryFile(dir)) {
    if (!program.read(1ms)) return hasTemporaryFile(dir);
  }
  return true;
}

// The program with the answers typed and its input left open, so that it
// never sees the end of its input.
ProgramSetup convertingBigPicture(const fs::path& dir, Output output) {
  ProgramSetup setup;
  setup.dir = dir;
  setup.input = "pic\nart\n";
  setup.inputKind = Input::TextLeftOpen;
  setup.output = output;
  return setup;
}

class Interrupt : public ::testing::TestWithParam<int> {};

TEST_P(Interrupt, MidConversionLeavesTheEarlierScriptAndNoTemporaryFile) {
  const int signalNumber = GetParam();
  TempDir dir;
  writeBigPicture(dir / "pic.bmp");
  writeWholeFile(dir / "art.cfg", kOldScript);
  RunningProgram program(convertingBigPicture(dir.path(), Output::Apart));
  const bool started = waitForTemporaryFile(dir.path(), program);
  ::kill(static_cast<pid_t>(program.id()), signalNumber);
  const ProgramRun run = program.finish();

  ASSERT_TRUE(started) << "no temporary script appeared; output so far:\n" << run.out;
  EXPECT_TRUE(run.killedBy(signalNumber)) << run.ending();
  EXPECT_EQ(readWholeFile(dir / "art.cfg"), kOldScript);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"art.cfg", "pic.bmp"}));
}

TEST_P(Interrupt, OnATerminalTheColourResetComesLast) {
  const int signalNumber = GetParam();
  TempDir dir;
  writeBigPicture(dir / "pic.bmp");
  ProgramSetup setup = convertingBigPicture(dir.path(), Output::Terminal);
  setup.environment = {{"NO_COLOR", std::nullopt}};
  RunningProgram program(setup);
  const bool started = waitForTemporaryFile(dir.path(), program);
  ::kill(static_cast<pid_t>(program.id()), signalNumber);
  // The terminal is read until the program has gone: its last words go to
  // the terminal, and a terminal nobody reads would hold them up.
  const ProgramRun run = program.finish();
  const std::string& all = run.out;

  ASSERT_TRUE(started) << "no temporary script appeared";
  EXPECT_TRUE(run.killedBy(signalNumber)) << run.ending();
  ASSERT_NE(all.find("\x1b["), std::string::npos) << "no colours on a terminal at all";
  const std::string reset = "\x1b[0m";
  ASSERT_GE(all.size(), reset.size());
  EXPECT_EQ(all.substr(all.size() - reset.size()), reset)
      << "last bytes: " << ::testing::PrintToString(all.substr(all.size() - 40));
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"pic.bmp"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupt, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& tp) { return tp.param == SIGINT ? "SIGINT" : "SIGTERM"; });

// Runs the program with `stdinFd` as its standard input (or none at all when
// -1) and returns its exit status and output.
ProgramRun runWithInput(const fs::path& dir, int stdinFd) {
  ProgramSetup setup;
  setup.dir = dir;
  setup.inputKind = stdinFd >= 0 ? Input::Descriptor : Input::Closed;
  setup.inputDescriptor = stdinFd;
  return runProgram(setup);
}

ProgramRun runWithAnswers(const fs::path& dir, const std::string& answers) {
  const fs::path file = dir / "answers.txt";
  writeWholeFile(file, answers);
  const int fd = ::open(file.c_str(), O_RDONLY);
  ProgramRun result = runWithInput(dir, fd);
  ::close(fd);
  fs::remove(file);
  return result;
}

std::string smallPicture() {
  const auto bytes =
      testbmp::encode({{{255, 0, 0, 0}, {0, 0, 255, 9}}, {{1, 2, 3, 0}, {4, 5, 6, 0}}}, 32);
  return std::string(bytes.begin(), bytes.end());
}

// A session of two conversions after a typo, and the script each of them
// writes: the picture's own, as built the plain way.
const std::string kSession = "missing\npic\nart\npic.bmp\nart2\n";

std::string smallPictureScript() {
  return referenceScript({{{255, 0, 0, 0}, {0, 0, 255, 9}}, {{1, 2, 3, 0}, {4, 5, 6, 0}}});
}

TEST(EndOfInput, TheWholeSessionWritesBothScripts) {
  TempDir dir;
  writeWholeFile(dir / "pic.bmp", smallPicture());
  ASSERT_TRUE(runWithAnswers(dir.path(), kSession).exitedWith(0));
  EXPECT_EQ(readWholeFile(dir / "art.cfg"), smallPictureScript());
  EXPECT_EQ(readWholeFile(dir / "art2.cfg"), smallPictureScript());
}

// The input ends after every byte of the session in turn, one case per
// length so that the cases run side by side. The program ends with status 0
// each time, and any script it wrote is complete.
class EndOfInputAfter : public ::testing::TestWithParam<std::size_t> {};

TEST_P(EndOfInputAfter, BytesLeavesOnlyWholeScripts) {
  TempDir dir;
  writeWholeFile(dir / "pic.bmp", smallPicture());
  const ProgramRun result = runWithAnswers(dir.path(), kSession.substr(0, GetParam()));
  EXPECT_TRUE(result.exitedWith(0)) << result.ending();
  for (const std::string& name : dir.entries()) {
    if (name == "pic.bmp") continue;
    EXPECT_EQ(fs::path(name).extension(), ".cfg") << name;
    EXPECT_EQ(readWholeFile(dir / name), smallPictureScript()) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLength, EndOfInputAfter,
                         ::testing::Range<std::size_t>(0, kSession.size() + 1));

struct InputKind {
  std::string name;
  std::function<int(const TempDir&)> open;  // the descriptor to give, or -1 for none
};

void PrintTo(const InputKind& k, std::ostream* os) { *os << k.name; }

class StandardInput : public ::testing::TestWithParam<InputKind> {};

TEST_P(StandardInput, EndsAtTheFirstPromptWithStatusZero) {
  TempDir dir;
  writeWholeFile(dir / "pic.bmp", smallPicture());
  const int fd = GetParam().open(dir);
  const ProgramRun result = runWithInput(dir.path(), fd);
  if (fd >= 0) ::close(fd);
  EXPECT_TRUE(result.exitedWith(0)) << result.ending();
  ASSERT_GE(result.out.size(), kFirstPrompt.size());
  EXPECT_EQ(result.out.substr(result.out.size() - kFirstPrompt.size()), kFirstPrompt);
  for (const std::string& name : dir.entries()) {
    EXPECT_TRUE(name == "pic.bmp" || name == "empty" || name == "folder") << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, StandardInput,
    ::testing::Values(InputKind{"Closed", [](const TempDir&) { return -1; }},
                      InputKind{"EmptyFile",
                                [](const TempDir& d) {
                                  writeWholeFile(d / "empty", "");
                                  return ::open((d / "empty").c_str(), O_RDONLY);
                                }},
                      InputKind{"NullDevice",
                                [](const TempDir&) { return ::open("/dev/null", O_RDONLY); }},
                      InputKind{"Folder",
                                [](const TempDir& d) {
                                  fs::create_directory(d / "folder");
                                  return ::open((d / "folder").c_str(), O_RDONLY | O_DIRECTORY);
                                }},
                      InputKind{"PipeClosedAtOnce",
                                [](const TempDir&) {
                                  int fds[2];
                                  if (::pipe(fds) != 0) return -1;
                                  ::close(fds[1]);
                                  return fds[0];
                                }}),
    [](const auto& tp) { return tp.param.name; });

}  // namespace

}  // namespace pixelvane
