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

// "-" with standard output on the terminal, and the picture from a file, as
// in `pixelvane - < arrow.png`: refused with exit status 2 and the advice,
// before anything is read, so the screen holds the one line. With standard
// output redirected, and standard error still on the terminal, the script
// is written as ever.
TEST(StandardInputOnATerminal, TheScriptIsNotWrittenToTheTerminal) {
  TempDir dir;
  testbmp::writeFile(dir / "arrow.bmp", testbmp::encode({{{1, 2, 3, 0}}}, 24));
  ProgramSetup setup;
  setup.dir = dir.path();
  setup.arguments = {"-"};
  setup.inputKind = Input::TextLeftOpen;
  setup.wrapper = {"sh", "-c", "exec \"$0\" \"$@\" < arrow.bmp"};
  setup.output = Output::ExactTerminal;
  const ProgramRun refused = runProgram(setup);
  EXPECT_TRUE(refused.exitedWith(2)) << refused.ending();
  EXPECT_EQ(refused.out,
            "pixelvane: the script would go to the terminal; redirect standard output, for "
            "example pixelvane - < arrow.png > arrow.cfg\n");

  setup.output = Output::ErrorTerminal;
  const ProgramRun redirected = runProgram(setup);
  EXPECT_TRUE(redirected.exitedWith(0)) << redirected.ending();
  EXPECT_TRUE(redirected.out.ends_with("imgdata = [  1 2 3 0 ]")) << redirected.out;
  EXPECT_NE(redirected.err.find("pixelvane: standard input -> standard output: 1 x 1 pixels"),
            std::string::npos)
      << redirected.err;
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"arrow.bmp"});
}

}  // namespace

}  // namespace pixelvane
