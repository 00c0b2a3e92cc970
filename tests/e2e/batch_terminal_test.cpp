// The command line typed at a terminal with its standard output redirected,
// as in `pixelvane *.bmp > log`: the progress line is drawn on standard
// error, which is the terminal, and standard output holds the pictures'
// lines alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "program_run.h"
#include "screen_model.h"
#include "temp_dir.h"

namespace pixelvane {

namespace {

namespace fs = std::filesystem;

// Pictures whose scripts take a while to write (some 30 MiB each), so that
// the line is drawn before the first is done.
std::vector<std::string> fillBatch(const fs::path& dir) {
  const std::vector<std::uint8_t> big = testbmp::patternSquare(1536);
  std::vector<std::string> names;
  for (int n = 0; n < 2; ++n) {
    names.push_back("big" + std::to_string(n) + ".bmp");
    testbmp::writeFile(dir / names.back(), big);
  }
  return names;
}

ProgramRun runBatch(const fs::path& dir, const std::vector<std::string>& options, Output output,
                    unsigned short columns = 0) {
  ProgramSetup setup;
  setup.terminalColumns = columns;
  setup.dir = dir;
  setup.arguments = options;
  const std::vector<std::string> names = fillBatch(dir);
  setup.arguments.insert(setup.arguments.end(), names.begin(), names.end());
  setup.inputKind = Input::TextLeftOpen;  // nothing typed
  setup.output = output;
  setup.environment = {{"NO_COLOR", "1"}};
  return runProgram(setup);
}

TEST(BatchOnATerminal, ProgressGoesToStandardErrorWhenOutputIsRedirected) {
  TempDir dir;
  const ProgramRun run = runBatch(dir.path(), {"-j", "1"}, Output::ErrorTerminal);
  ASSERT_TRUE(run.exitedWith(0)) << run.ending() << "\n" << run.err;
  // Standard output: the two lines and nothing of the progress.
  EXPECT_EQ(run.out.find('\r'), std::string::npos) << run.out;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2) << run.out;
  const std::size_t second = run.out.find('\n') + 1;
  EXPECT_TRUE(run.out.starts_with("big0.bmp -> big0.cfg: 1536 x 1536 pixels, ")) << run.out;
  EXPECT_EQ(run.out.compare(second, 42, "big1.bmp -> big1.cfg: 1536 x 1536 pixels, "), 0)
      << run.out;
  // The terminal: the line was drawn, and blanked at the end.
  EXPECT_NE(run.err.find("\rConverting: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(" of 2 pictures done, "), std::string::npos) << run.err;
  EXPECT_EQ(screenOf(withoutNotes(run.err)).find_first_not_of(" \n"), std::string::npos)
      << run.err;
}

// In a terminal of 40 columns the line is cut to 39, so that it never wraps:
// each drawing returns to the same line, and the last one is blanked.
TEST(BatchOnATerminal, ProgressKeepsToANarrowTerminal) {
  TempDir dir;
  const ProgramRun run = runBatch(dir.path(), {"-j", "1"}, Output::ErrorTerminal, 40);
  ASSERT_TRUE(run.exitedWith(0)) << run.ending() << "\n" << run.err;
  EXPECT_NE(run.err.find("\rConverting: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(" of 2 pictures done, "), std::string::npos) << run.err;
  // The pictures' notes are lines of their own, which may wrap.
  const std::string drawn = withoutNotes(run.err);
  for (std::size_t at = 0; at < drawn.size();) {
    const std::size_t end = std::min(drawn.find_first_of("\r\n", at), drawn.size());
    EXPECT_LT(end - at, 40U) << "at " << at << ": " << drawn;
    at = end + 1;
  }
  EXPECT_EQ(screenOf(drawn).find_first_not_of(" \n"), std::string::npos) << drawn;
}

TEST(BatchOnATerminal, QuietDrawsNoProgress) {
  for (const Output output : {Output::Terminal, Output::ErrorTerminal}) {
    TempDir dir;
    const ProgramRun run = runBatch(dir.path(), {"-q", "-j", "1"}, output);
    ASSERT_TRUE(run.exitedWith(0)) << run.ending();
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(fs::exists(dir / "big1.cfg"));
  }
}

}  // namespace

}  // namespace pixelvane
