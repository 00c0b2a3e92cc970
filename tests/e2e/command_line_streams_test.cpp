// The command line's conventions, run as a user runs it: the program's name
// before every line on standard error, "warning:" for a picture read only in
// part, "-" for a picture on standard input whose script goes to standard
// output, and -q/--quiet.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "png_builder.h"
#include "program_run.h"
#include "reference_script.h"
#include "temp_dir.h"

namespace pixelvane {

namespace {

namespace fs = std::filesystem;

const std::vector<std::vector<testbmp::Rgba>> kRows = {{{255, 0, 0, 0}, {1, 2, 3, 0}},
                                                       {{4, 5, 6, 0}, {7, 8, 9, 0}}};

std::string asText(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// A 24-bit bitmap whose data ends inside its top row, the last one stored.
std::vector<std::uint8_t> cutPicture() {
  std::vector<std::uint8_t> file = testbmp::encode(kRows, 24);
  file.resize(file.size() - 4);
  return file;
}

constexpr const char* kCutReason =
    "pixel data ends after 1 of 2 rows; the rows above are left white";

// good.bmp, cut.bmp, bad.bmp and an empty folder "out".
void fillFolder(const TempDir& dir) {
  testbmp::writeFile(dir / "good.bmp", testbmp::encode(kRows, 24));
  testbmp::writeFile(dir / "cut.bmp", cutPicture());
  writeWholeFile(dir / "bad.bmp", "not a picture at all");
  fs::create_directory(dir / "out");
}

std::map<std::string, std::string> filesIn(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) {
      files[entry.path().lexically_relative(dir).generic_string()] = readWholeFile(entry.path());
    }
  }
  return files;
}

// Every line of a standard error begins with the program's name.
void expectPrefixedLines(const std::string& err, const std::string& what) {
  EXPECT_TRUE(err.empty() || err.back() == '\n') << what << ": " << err;
  for (std::size_t at = 0; at < err.size(); at = err.find('\n', at) + 1) {
    EXPECT_EQ(err.compare(at, 11, "pixelvane: "), 0) << what << ", line at " << at << ":\n" << err;
  }
}

struct MessageCase {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  std::string out;  // the start of standard output
  std::string err;  // all of standard error
  friend std::ostream& operator<<(std::ostream& stream, const MessageCase& c) {
    return stream << c.name;
  }
};

class Messages : public testing::TestWithParam<MessageCase> {};

TEST_P(Messages, BeginWithTheProgramsName) {
  const MessageCase& c = GetParam();
  TempDir dir;
  fillFolder(dir);
  const ProgramRun run = runProgramWith(dir.path(), c.arguments);
  EXPECT_TRUE(run.exitedWith(c.status)) << run.ending() << "\n" << run.err;
  EXPECT_TRUE(run.out.starts_with(c.out)) << run.out;
  EXPECT_EQ(run.err, c.err);
  expectPrefixedLines(run.err, c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Messages,
    testing::Values(
        MessageCase{"PartlyReadIsAWarning",
                    {"cut.bmp"},
                    0,
                    "cut.bmp -> cut.cfg: 2 x 2 pixels, ",
                    std::string("pixelvane: cut.bmp: warning: ") + kCutReason + "\n"},
        MessageCase{"NotConverted",
                    {"bad.bmp", "good.bmp", "out"},
                    1,
                    "good.bmp -> good.cfg: 2 x 2 pixels, ",
                    "pixelvane: bad.bmp: not converted: not a picture Pixelvane reads (it reads "
                    "BMP, PNG, JPEG, GIF and WebP)\n"
                    "pixelvane: out: not converted: cannot open it: it is a folder\n"},
        MessageCase{"OutputFolderIsAFile",
                    {"-o", "good.bmp", "cut.bmp"},
                    2,
                    "",
                    "pixelvane: the output folder 'good.bmp' is not a folder\n"},
        MessageCase{"OutputFolderMissing",
                    {"-o", "nowhere", "cut.bmp"},
                    2,
                    "",
                    "pixelvane: the output folder 'nowhere' does not exist\n"},
        MessageCase{"UsageError",
                    {"--colour", "good.bmp"},
                    2,
                    "",
                    "pixelvane: unknown option '--colour'\n"
                    "pixelvane: Try 'pixelvane --help' for more information.\n"},
        MessageCase{"StandardInputWithAnother",
                    {"-", "good.bmp"},
                    2,
                    "",
                    "pixelvane: '-' (standard input) must be the only picture: its script goes "
                    "to standard output\n"
                    "pixelvane: Try 'pixelvane --help' for more information.\n"},
        MessageCase{"StandardInputWithAFolder",
                    {"-o", "out", "-"},
                    2,
                    "",
                    "pixelvane: option '-o' does not apply to '-': its script goes to standard "
                    "output\n"
                    "pixelvane: Try 'pixelvane --help' for more information.\n"}),
    [](const testing::TestParamInfo<MessageCase>& param) { return std::string(param.param.name); });

// A picture on standard input, in either format: its script on standard
// output is the file conversion's, byte for byte, and its line, the file
// conversion's summary, is on standard error.
TEST(PictureOnStandardInput, GivesTheFilesScriptOnStandardOutput) {
  const struct {
    const char* file;
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> options;
  } cases[] = {
      {"pic.bmp", testbmp::encode(kRows, 24), {}},
      {"pic.bmp",
       testbmp::encode({{{1, 2, 3, 4}, {5, 6, 7, 0}}, {{8, 9, 10, 0}, {0, 0, 0, 0}}}, 32),
       {}},
      {"pic.bmp", testbmp::patternSquare(40), {"-s", "16x", "--filter", "smooth"}},
      {"pic.png", testpng::encode({{{10, 20, 30}, {40, 50, 60}, {70, 80, 90}}}, 8, 2), {}},
      {"pic.png", testpng::encode({{{1, 2, 3, 0}}, {{4, 5, 6, 255}}, {{7, 8, 9, 128}}}, 8, 6), {}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    testbmp::writeFile(dir / c.file, c.bytes);
    std::vector<std::string> arguments = c.options;
    arguments.push_back(c.file);
    const ProgramRun fromFile = runProgramWith(dir.path(), arguments);
    ASSERT_TRUE(fromFile.exitedWith(0)) << c.file << ": " << fromFile.err;
    const std::string script = readWholeFile((dir / c.file).replace_extension(".cfg"));
    const std::string summary = fromFile.out.substr(fromFile.out.find(": ") + 2);

    TempDir empty;
    arguments.back() = "-";
    const ProgramRun piped = runProgramWith(empty.path(), arguments, asText(c.bytes));
    EXPECT_TRUE(piped.exitedWith(0)) << c.file << ": " << piped.ending() << "\n" << piped.err;
    EXPECT_EQ(piped.out, script) << c.file;
    EXPECT_EQ(piped.err, "pixelvane: standard input -> standard output: " + summary) << c.file;
    EXPECT_TRUE(empty.entries().empty()) << c.file;
  }
  // The bitmap's script is the one its pixels give, line breaks as the host's.
  TempDir dir;
  const ProgramRun run = runProgramWith(dir.path(), {"-"}, asText(testbmp::encode(kRows, 24)));
  EXPECT_EQ(run.out, referenceScript({{{255, 0, 0, 0}, {1, 2, 3, 0}}, {{4, 5, 6, 0}, {7, 8, 9, 0}}},
                                     hostScriptLineBreak));
}

// What standard input brings that is not a whole picture: a warning for a
// cut one, whose script is still written; a refusal for the rest, with
// nothing on standard output.
TEST(PictureOnStandardInput, TellsWhatItCouldNotRead) {
  const struct {
    const char* what;
    std::string input;
    int status;
    std::string err;  // the first line of standard error
  } cases[] = {
      {"cut", asText(cutPicture()), 0,
       std::string("pixelvane: standard input: warning: ") + kCutReason + "\n"},
      {"not a picture", "plain text\r\n", 1,
       "pixelvane: standard input: not converted: not a picture Pixelvane reads (it reads BMP, "
       "PNG, JPEG, GIF and WebP)\n"},
      {"nothing", "", 1, "pixelvane: standard input: not converted: the file is empty\n"},
      {"a cut PNG", asText(testpng::encode({{{1, 2, 3}}}, 8, 2)).substr(0, 40), 1,
       "pixelvane: standard input: not converted: file ends before the end of the PNG data"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const ProgramRun run = runProgramWith(dir.path(), {"-"}, c.input);
    EXPECT_TRUE(run.exitedWith(c.status)) << c.what << ": " << run.ending();
    EXPECT_TRUE(run.err.starts_with(c.err)) << c.what << ": " << run.err;
    expectPrefixedLines(run.err, c.what);
    if (c.status == 0) {
      EXPECT_TRUE(run.out.starts_with("echo ")) << c.what;
      EXPECT_NE(run.err.find("\npixelvane: standard input -> standard output: 2 x 2 pixels, "),
                std::string::npos)
          << run.err;
    } else {
      EXPECT_EQ(run.out, "") << c.what;
    }
    EXPECT_TRUE(dir.entries().empty()) << c.what;
  }
}

// Standard output on a pipe nobody reads: the run ends quietly, with 1.
TEST(PictureOnStandardInput, AClosedOutputEndsQuietly) {
  TempDir dir;
  ProgramSetup setup;
  setup.dir = dir.path();
  setup.arguments = {"-"};
  setup.input = asText(testbmp::patternSquare(64));
  setup.readerGone = ReaderGone::Output;
  const ProgramRun run = runProgram(setup);
  EXPECT_TRUE(run.exitedWith(1)) << run.ending();
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(dir.entries().empty());
}

// -q and --quiet leave out the converted pictures' lines; warnings and
// failures stay, and the scripts are the same.
TEST(Quiet, LeavesOutTheLinesOfConvertedPictures) {
  TempDir loud;
  fillFolder(loud);
  const std::vector<std::string> pictures = {"good.bmp", "bad.bmp", "cut.bmp"};
  const ProgramRun told = runProgramWith(loud.path(), pictures);
  ASSERT_TRUE(told.exitedWith(1)) << told.ending();
  ASSERT_FALSE(told.out.empty());
  for (const char* option : {"-q", "--quiet"}) {
    TempDir dir;
    fillFolder(dir);
    std::vector<std::string> arguments = {option};
    arguments.insert(arguments.end(), pictures.begin(), pictures.end());
    const ProgramRun run = runProgramWith(dir.path(), arguments);
    EXPECT_TRUE(run.exitedWith(1)) << option << ": " << run.ending();
    EXPECT_EQ(run.out, "") << option;
    EXPECT_EQ(run.err, told.err) << option;
    EXPECT_EQ(filesIn(dir.path()), filesIn(loud.path())) << option;
  }
  const std::string bitmap = asText(testbmp::encode(kRows, 24));
  const ProgramRun piped = runProgramWith(loud.path(), {"-q", "-"}, bitmap);
  EXPECT_TRUE(piped.exitedWith(0)) << piped.ending();
  EXPECT_EQ(piped.out, readWholeFile(loud / "good.cfg"));
  EXPECT_EQ(piped.err, "");
  const ProgramRun pipedCut = runProgramWith(loud.path(), {"--quiet", "-"}, asText(cutPicture()));
  EXPECT_EQ(pipedCut.err, std::string("pixelvane: standard input: warning: ") + kCutReason + "\n");
}

}  // namespace

}  // namespace pixelvane
