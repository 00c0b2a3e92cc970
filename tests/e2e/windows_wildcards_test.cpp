// Wildcards on Windows, where cmd.exe and PowerShell hand "*" and "?" on to
// the program: the program gets each pattern unexpanded on its command line
// (nothing in between expands it) and converts every file it matches, in
// order of name and with the pattern's folder. A pattern that matches
// nothing is told so, and writes nothing that could clash; a quoted pattern
// is a name like any other.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "program_run.h"
#include "temp_dir.h"

namespace pixelvane {

namespace {

namespace fs = std::filesystem;

void fill(const TempDir& dir) {
  const std::vector<std::uint8_t> picture = testbmp::encode({{{1, 2, 3, 0}}}, 24);
  for (const char* name : {"g2.bmp", "g1.bmp", "G3.BMP", "gx.png", "tree.bmp", "g10.bmpx"}) {
    testbmp::writeFile(dir / name, picture);
  }
  fs::create_directory(dir / "art");
  fs::create_directory(dir / "gfolder.bmp");
  fs::create_directory(dir / "out");
  testbmp::writeFile(dir / "art" / "g4.bmp", picture);
}

// Each line of `text` up to its first ": ".
std::vector<std::string> heads(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at);
    lines.push_back(line.substr(0, line.find(": ")));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

TEST(WindowsWildcards, AnUnquotedPatternIsExpandedByTheProgram) {
  TempDir dir;
  fill(dir);
  ProgramSetup setup;
  setup.dir = dir.path();
  setup.arguments = {"-j1", "-o", "out", "g*.bmp", "art\\g?.bmp", "none*.bmp", "none*.png"};
  setup.quoteEveryArgument = false;
  const ProgramRun run = runProgram(setup);
  EXPECT_TRUE(run.exitedWith(1)) << run.ending();
  EXPECT_EQ(heads(run.out),
            (std::vector<std::string>{"g1.bmp -> out\\g1.cfg", "g2.bmp -> out\\g2.cfg",
                                      "G3.BMP -> out\\G3.cfg", "art\\g4.bmp -> out\\g4.cfg"}))
      << run.out;
  EXPECT_EQ(run.err,
            "pixelvane: no file matches \"none*.bmp\"\npixelvane: no file matches \"none*.png\"\n");
  for (const char* script : {"g1.cfg", "g2.cfg", "G3.cfg", "g4.cfg"}) {
    EXPECT_TRUE(fs::is_regular_file(dir / "out" / script)) << script;
  }
  EXPECT_FALSE(fs::exists(dir / "out" / "gx.cfg"));
  EXPECT_FALSE(fs::exists(dir / "out" / "g10.cfg"));
}

TEST(WindowsWildcards, AQuotedPatternIsTakenLiterally) {
  TempDir dir;
  fill(dir);
  ProgramSetup setup;
  setup.dir = dir.path();
  setup.arguments = {"-o", "out", "g*.bmp"};  // every argument in quotes
  const ProgramRun run = runProgram(setup);
  EXPECT_TRUE(run.exitedWith(1)) << run.ending();
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(run.err.starts_with("pixelvane: g*.bmp: not converted: cannot open it: ")) << run.err;
  EXPECT_TRUE(fs::is_empty(dir / "out"));
}

}  // namespace

}  // namespace pixelvane
