// The real program with its standard output on a pseudo-terminal: the
// progress field is sent once per figure, and the screen shows what a pipe
// of every pixel's field would show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bmp_builder.h"
#include "expected_dialogue.h"
#include "program_run.h"
#include "screen_model.h"
#include "temp_dir.h"

namespace pixelvane {

namespace {

namespace fs = std::filesystem;

// Runs the program in `dir` on a fresh pseudo-terminal, types `answers` and
// the end-of-input key, and returns everything the terminal was sent. The
// terminal neither echoes the typing nor turns line feeds into CR LF, so the
// bytes are the program's own. Colours are off, to compare with a pipe.
std::string runOnATerminal(const fs::path& dir, const std::string& answers) {
  ProgramSetup setup;
  setup.dir = dir;
  setup.input = answers;
  setup.output = Output::ExactTerminal;
  setup.environment = {{"NO_COLOR", "1"}};
  const ProgramRun run = runProgram(setup);
  EXPECT_TRUE(run.exitedWith(0)) << run.ending();
  return run.out;
}

// The same with standard output into a pipe.
std::string runIntoAPipe(const fs::path& dir, const std::string& answers) {
  const ProgramRun run = runProgramWith(dir, {}, answers);
  EXPECT_TRUE(run.exitedWith(0)) << run.ending();
  return run.out;
}

std::size_t fieldsIn(const std::string& text) {
  std::size_t count = 0;
  for (std::size_t at = text.find("\b\b\b\b\b"); at != std::string::npos;
       at = text.find("\b\b\b\b\b", at + 5)) {
    ++count;
  }
  return count;
}

struct TerminalCase {
  int width;
  int height;
  std::size_t fields;  // figures the pass goes through
  friend std::ostream& operator<<(std::ostream& out, const TerminalCase& c) {
    return out << c.width << " x " << c.height;
  }
};

class OnATerminal : public testing::TestWithParam<TerminalCase> {};

TEST_P(OnATerminal, TheFieldIsSentOncePerFigureAndTheScreenIsThePipes) {
  const TerminalCase& c = GetParam();
  TempDir dir;
  testbmp::writeFile(dir / "pic.bmp",
                     testbmp::encode(std::vector<std::vector<testbmp::Rgba>>(
                                         static_cast<std::size_t>(c.height),
                                         std::vector<testbmp::Rgba>(
                                             static_cast<std::size_t>(c.width), {9, 8, 7, 0})),
                                     24));
  const std::string answers = "pic\nart\n";
  const std::string terminal = runOnATerminal(dir.path(), answers);
  const std::string script = readWholeFile(dir / "art.cfg");
  const std::string pipe = runIntoAPipe(dir.path(), answers);

  const std::string before =
      withoutColours(expectedBanner + expectedFirstPrompt + expectedSecondPrompt) +
      "\nConverting Image:\t";
  const std::string after = "\b\b\b\bDone!         \nWriting data to file:\tDone!\n" +
                            withoutColours(expectedFirstPrompt);
  EXPECT_EQ(fieldsIn(terminal), c.fields);
  EXPECT_EQ(terminal, before + expectedProgressOnScreen(c.height) + after);
  EXPECT_EQ(pipe, before + expectedProgress(c.width, c.height) + after);
  EXPECT_EQ(screenOf(terminal), screenOf(pipe));
  EXPECT_EQ(readWholeFile(dir / "art.cfg"), script);
}

INSTANTIATE_TEST_SUITE_P(Sizes, OnATerminal,
                         testing::Values(TerminalCase{2, 3, 3}, TerminalCase{3, 250, 101},
                                         TerminalCase{64, 640, 101}));

}  // namespace

}  // namespace pixelvane
