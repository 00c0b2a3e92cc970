// The program started with pictures on its command line: what it writes,
// what it prints and how it ends, run as a user runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "not_found_text.h"
#include "program_run.h"
#include "project_version.h"
#include "reference_script.h"
#include "sample_bitmap.h"
#include "temp_dir.h"

namespace pixelvane {

namespace {

namespace fs = std::filesystem;

// A path in UTF-8, as the program prints it.
std::string shown(const fs::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

fs::path fromUtf8(const std::string& text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

struct GoodPicture {
  std::string name;  // relative to the run's folder, UTF-8
  std::vector<std::uint8_t> file;
  std::vector<std::vector<ReferencePixel>> pixels;  // top row first, as the script lists them

  std::string script() const { return referenceScript(pixels, hostScriptLineBreak); }
  std::string size() const {
    return std::to_string(pixels[0].size()) + " x " + std::to_string(pixels.size()) + " pixels, " +
           std::to_string(script().size()) + " bytes";
  }
};

std::vector<GoodPicture> goodPictures() {
  const std::vector<std::array<std::uint8_t, 4>> palette = {
      {0, 0, 0, 0}, {255, 0, 0, 9}, {0, 255, 0, 0}, {0, 0, 255, 0}};
  return {
      {"red.bmp",
       testbmp::encode({{{255, 0, 0, 0}, {255, 255, 255, 0}}}, 24),
       {{{255, 0, 0, 0}, {255, 255, 255, 0}}}},
      {"GLASS.BMP",
       testbmp::encode({{{1, 2, 3, 4}}, {{5, 6, 7, 0}}, {{8, 9, 10, 0}}}, 32),
       {{{1, 2, 3, 4}}, {{5, 6, 7, 0}}, {{8, 9, 10, 0}}}},
      {"maps/tile.bmp",
       testbmp::encodeIndexed({{2, 2, 3}, {1, 0, 0}}, 8, palette),
       {{{0, 255, 0, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}},
        {{0, 0, 255, 9}, {0, 0, 0, 0}, {0, 0, 0, 0}}}},
      {"art", testbmp::encode({{{7, 8, 9, 0}}}, 24), {{{7, 8, 9, 0}}}},
  };
}

// Pictures that cannot be converted, and the start of what the program says.
struct BadPicture {
  std::string name;
  std::string bytes;  // empty with `folder`: a folder of that name; neither: no such file
  bool folder;
  std::string reason;
};

std::vector<BadPicture> badPictures() {
  return {{"bad.bmp", "not a picture at all", false, "not a picture Pixelvane reads"},
          {"short.bmp", "BM\x01\x02\x03", false, "file too short"},
          {"folder.bmp", "", true, "cannot open it: it is a folder"},
          {"missing.bmp", "", false, "cannot open it: "}};
}

// A folder holding every good and bad picture, and an "out" folder.
void fillFolder(const TempDir& dir) {
  fs::create_directory(dir / "maps");
  fs::create_directory(dir / "out");
  for (const GoodPicture& picture : goodPictures()) {
    testbmp::writeFile(dir.path() / fromUtf8(picture.name), picture.file);
  }
  for (const BadPicture& picture : badPictures()) {
    if (picture.folder) fs::create_directory(dir / picture.name);
    if (!picture.bytes.empty()) writeWholeFile(dir / picture.name, picture.bytes);
  }
}

// Every file under the folder with its content, by relative UTF-8 name.
std::map<std::string, std::string> filesUnder(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      files[shown(entry.path().lexically_relative(root).generic_u8string())] =
          readWholeFile(entry.path());
    }
  }
  return files;
}

// The good or bad picture of that name; null when it is not one.
const GoodPicture* good(const std::string& name) {
  static const std::vector<GoodPicture> all = goodPictures();
  const auto found =
      std::find_if(all.begin(), all.end(), [&](const GoodPicture& p) { return p.name == name; });
  return found == all.end() ? nullptr : &*found;
}

const BadPicture* bad(const std::string& name) {
  static const std::vector<BadPicture> all = badPictures();
  const auto found =
      std::find_if(all.begin(), all.end(), [&](const BadPicture& p) { return p.name == name; });
  return found == all.end() ? nullptr : &*found;
}

// One run over the prepared folder: its arguments, and for each picture in
// turn whether it is one of the good ones. Scripts go beside the pictures
// or into `outputDir`.
struct BatchCase {
  const char* name;
  std::vector<std::string> options;
  std::vector<std::string> pictures;
  std::string outputDir;
  int status;
  friend std::ostream& operator<<(std::ostream& out, const BatchCase& c) { return out << c.name; }
};

class Batch : public testing::TestWithParam<BatchCase> {};

TEST_P(Batch, WritesEachScriptAndOneLineEachInOrder) {
  const BatchCase& c = GetParam();
  TempDir dir;
  fillFolder(dir);
  writeWholeFile(dir / "red.cfg", "an older script\n");
  std::map<std::string, std::string> expectedFiles = filesUnder(dir.path());
  std::string expectedOut;
  std::string expectedErrStart;
  std::vector<std::string> arguments = c.options;
  for (const std::string& name : c.pictures) {
    arguments.push_back(name);
    const GoodPicture* picture = good(name);
    if (picture == nullptr) continue;
    fs::path script =
        c.outputDir.empty() ? fromUtf8(name) : fs::path(c.outputDir) / fromUtf8(name).filename();
    script.replace_extension(".cfg");
    expectedOut += name + " -> " + shown(script) + ": " + picture->size() + "\n";
    expectedFiles[shown(script.generic_u8string())] = picture->script();
  }

  const ProgramRun run = runProgramWith(dir.path(), arguments);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.out, expectedOut);
  // Failures come in the order given, each naming its picture and the reason.
  std::size_t at = 0;
  for (const std::string& name : c.pictures) {
    if (bad(name) == nullptr) continue;
    const std::string start = "pixelvane: " + name + ": not converted: " + bad(name)->reason;
    ASSERT_EQ(run.err.compare(at, start.size(), start), 0)
        << "expected '" << start << "' at " << at << " of:\n"
        << run.err;
    at = run.err.find('\n', at);
    ASSERT_NE(at, std::string::npos);
    ++at;
  }
  EXPECT_EQ(at, run.err.size()) << run.err;
  EXPECT_EQ(filesUnder(dir.path()), expectedFiles);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Batch,
    testing::Values(
        BatchCase{"AllGood", {}, {"red.bmp", "GLASS.BMP", "maps/tile.bmp", "art"}, "", 0},
        BatchCase{"SomeBad",
                  {"-j", "2"},
                  {"bad.bmp", "red.bmp", "missing.bmp", "folder.bmp", "art", "short.bmp"},
                  "",
                  1},
        BatchCase{"OnlyBad", {}, {"missing.bmp"}, "", 1},
        BatchCase{
            "IntoAFolder", {"-o", "out"}, {"maps/tile.bmp", "GLASS.BMP", "bad.bmp"}, "out", 1},
        BatchCase{
            "IntoAFolderLongForm", {"--output-dir=out", "--jobs=1"}, {"art", "red.bmp"}, "out", 0},
        BatchCase{"NameStartingWithADash", {"--"}, {"red.bmp"}, "", 0},
        BatchCase{
            "ShortenedLongOptions", {"--out", "out", "--jo=1"}, {"art", "bad.bmp"}, "out", 1}),
    [](const testing::TestParamInfo<BatchCase>& param) { return std::string(param.param.name); });

// Usage errors and collisions: status 2, a message naming what was wrong,
// and nothing written at all.
struct RefusalCase {
  const char* name;
  std::vector<std::string> arguments;
  std::vector<std::string> mentioned;
  friend std::ostream& operator<<(std::ostream& out, const RefusalCase& c) { return out << c.name; }
};

class Refusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, ExitsWithTwoAndWritesNothing) {
  TempDir dir;
  fillFolder(dir);
  fs::create_directory(dir / "one");
  fs::create_directory(dir / "two");
  testbmp::writeFile(dir / "one" / "pic.bmp", good("art")->file);
  testbmp::writeFile(dir / "two" / "pic.bmp", good("art")->file);
  const auto before = filesUnder(dir.path());
  const ProgramRun run = runProgramWith(dir.path(), GetParam().arguments);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(run.err.starts_with("pixelvane: ")) << run.err;
  for (const std::string& text : GetParam().mentioned) {
    EXPECT_NE(run.err.find(text), std::string::npos) << text << " in:\n" << run.err;
  }
  EXPECT_EQ(filesUnder(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Refusal,
    testing::Values(RefusalCase{"UnknownOption", {"--colour", "red.bmp"}, {"'--colour'", "--help"}},
                    RefusalCase{"NoPicture", {"-j", "4"}, {"no picture"}},
                    RefusalCase{"OnlyQuiet", {"-q"}, {"pixelvane: no picture given\n"}},
                    RefusalCase{"FilterWithoutSize",
                                {"--filter", "smooth", "red.bmp"},
                                {"'--filter' does nothing without '--size'"}},
                    RefusalCase{"JobsAboveTheMost", {"-qj", "257", "red.bmp"}, {"from 1 to 256"}},
                    RefusalCase{"FlagWithAValue", {"--quiet=no", "red.bmp"}, {"takes no value"}},
                    RefusalCase{"JobsZero", {"-j", "0", "red.bmp"}, {"'0'"}},
                    RefusalCase{"JobsNotANumber", {"--jobs=all", "red.bmp"}, {"'all'"}},
                    RefusalCase{"SizeWithoutAnX", {"-s", "64", "red.bmp"}, {"'64'", "--help"}},
                    RefusalCase{"SizeOfZero", {"--size=0x0", "red.bmp"}, {"'0x0'"}},
                    RefusalCase{"SizeMissing", {"red.bmp", "--size"}, {"'--size'"}},
                    RefusalCase{"UnknownFilter", {"--filter", "lanczos", "red.bmp"}, {"'lanczos'"}},
                    RefusalCase{"MissingOutputFolder", {"-o", "nowhere", "red.bmp"}, {"'nowhere'"}},
                    RefusalCase{"OutputFolderIsAFile", {"-o", "red.bmp", "art"}, {"'red.bmp'"}},
                    RefusalCase{"ExtensionsDifferInCase",
                                {"red.bmp", "art", "red.BMP"},
                                {"'red.bmp'", "'red.BMP'", "red.cfg"}},
                    RefusalCase{"SamePictureTwice", {"art", "./art"}, {"'art'", "'./art'"}},
                    RefusalCase{"TwoFoldersIntoOne",
                                {"-o", "out", "one/pic.bmp", "red.bmp", "two/pic.bmp"},
                                {"'one/pic.bmp'", "'two/pic.bmp'"}},
                    RefusalCase{"ScriptWouldReplaceAPicture",
                                {"red.bmp", "red.cfg"},
                                {"'red.bmp'", "'red.cfg'"}}),
    [](const testing::TestParamInfo<RefusalCase>& param) { return std::string(param.param.name); });

// A name clash refuses the run, and the line says what to do about it.
TEST(CommandLine, ANameClashSaysWhatToDo) {
  TempDir dir;
  testbmp::writeFile(dir / "arrow.bmp", testbmp::encode({{{1, 2, 3, 0}}}, 24));
  testbmp::writeFile(dir / "arrow.png", testbmp::encode({{{1, 2, 3, 0}}}, 24));
  const ProgramRun both = runProgramWith(dir.path(), {"arrow.bmp", "arrow.png"});
  EXPECT_TRUE(both.exitedWith(2)) << both.ending();
  EXPECT_EQ(both.err,
            "pixelvane: 'arrow.bmp' and 'arrow.png' would both write 'arrow.cfg'; nothing was "
            "converted; rename one of them, or convert them in two runs with different -o "
            "folders\n");
  const ProgramRun replaces = runProgramWith(dir.path(), {"arrow.png", "arrow.cfg"});
  EXPECT_TRUE(replaces.exitedWith(2)) << replaces.ending();
  EXPECT_EQ(replaces.err,
            "pixelvane: the script of 'arrow.png' would replace the picture 'arrow.cfg'; nothing "
            "was converted; write the scripts into another folder with -o\n");
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"arrow.bmp", "arrow.png"}));
}

// A name that is not there, beside pictures of its stem: the line offers up
// to three of them, in the dialogue's order of extensions, with the folder
// as given. Neither a folder nor a script of that stem is offered, and a
// name with nothing like it beside it gets the reason alone.
TEST(CommandLine, AMissingNameOffersThePicturesOfItsStem) {
  TempDir dir;
  const std::vector<std::uint8_t> picture = testbmp::encode({{{1, 2, 3, 0}}}, 24);
  for (const char* name : {"arrow.webp", "arrow.gif", "arrow.jpg", "arrow.png", "arrow.cfg"}) {
    testbmp::writeFile(dir / name, picture);
  }
  fs::create_directory(dir / "maps");
  fs::create_directory(dir / "maps" / "tree.png");
  testbmp::writeFile(dir / "maps" / "tree.jpeg", picture);
  const std::string missing = ": not converted: cannot open it: " + notFoundText();
  const struct {
    const char* name;
    std::string offered;  // what follows the reason
  } cases[] = {
      {"arrow", "; did you mean \"arrow.png\", \"arrow.jpg\" or \"arrow.gif\"?"},
      {"arrow.pgn", "; did you mean \"arrow.png\", \"arrow.jpg\" or \"arrow.gif\"?"},
      {"maps/tree", "; did you mean \"maps/tree.jpeg\"?"},
      {"nothing", ""},
  };
  for (const auto& c : cases) {
    const ProgramRun run = runProgramWith(dir.path(), {c.name});
    EXPECT_TRUE(run.exitedWith(1)) << run.ending();
    EXPECT_EQ(run.err, "pixelvane: " + std::string(c.name) + missing + c.offered + "\n");
    EXPECT_EQ(run.out, "");
  }
}

// With --size, a picture larger than the bound gets the script of its
// scaled picture, exactly as a bitmap of that smaller size would, and the
// line gives both sizes and the filter. One within the bound gets today's
// script and line.
TEST(CommandLine, SizeWritesTheScriptOfTheScaledPicture) {
  using Rgba = testbmp::Rgba;
  const Rgba red{255, 0, 0, 0};
  const Rgba teal{0, 128, 128, 0};
  const auto drawn = [](int width, int height, auto at) {
    std::vector<std::vector<Rgba>> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) rows[static_cast<std::size_t>(y)].push_back(at(x, y));
    }
    return rows;
  };
  const struct {
    const char* what;
    std::vector<std::vector<Rgba>> picture;
    std::uint16_t bitCount;
    std::vector<std::string> options;
    std::vector<std::vector<ReferencePixel>> expected;
    const char* scaled;  // how the line says it was scaled; empty when it was not
  } cases[] = {
      {"quadrants by area, the default",
       drawn(4, 4, [&](int x, int y) { return (x < 2) == (y < 2) ? red : teal; }),
       24,
       {"-s", "2x2"},
       {{{255, 0, 0, 0}, {0, 128, 128, 0}}, {{0, 128, 128, 0}, {255, 0, 0, 0}}},
       " scaled to 2 x 2 (area)"},
      {"the pixels under the centres",
       drawn(6, 3,
             [](int x, int y) {
               return Rgba{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 9, 0};
             }),
       24,
       {"--size", "x1", "--filter", "nearest"},
       {{{1, 1, 9, 0}, {4, 1, 9, 0}}},
       " scaled to 2 x 1 (nearest)"},
      {"a picture with alpha keeps its alpha line",
       {{{255, 0, 0, 0}, {0, 0, 255, 255}}},
       32,
       {"--size=1x"},
       {{{0, 0, 255, 128}}},
       " scaled to 1 x 1 (area)"},
      {"a flat colour stays flat under the cubic",
       drawn(8, 4, [&](int, int) { return teal; }),
       24,
       {"--filter=smooth", "-s4x"},
       std::vector<std::vector<ReferencePixel>>(2,
                                                std::vector<ReferencePixel>(4, {0, 128, 128, 0})),
       " scaled to 4 x 2 (smooth)"},
      {"a picture within the bound is left as it is",
       {{red, teal}},
       24,
       {"-s", "64x64", "--filter", "smooth"},
       {{{255, 0, 0, 0}, {0, 128, 128, 0}}},
       ""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    testbmp::writeFile(dir / "pic.bmp", testbmp::encode(c.picture, c.bitCount));
    std::vector<std::string> arguments = c.options;
    arguments.push_back("pic.bmp");
    const ProgramRun run = runProgramWith(dir.path(), arguments);
    const std::string script = referenceScript(c.expected, hostScriptLineBreak);
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_EQ(run.out, "pic.bmp -> pic.cfg: " + std::to_string(c.picture[0].size()) + " x " +
                           std::to_string(c.picture.size()) + " pixels" + c.scaled + ", " +
                           std::to_string(script.size()) + " bytes\n")
        << c.what;
    EXPECT_EQ(run.err, "") << c.what;
    EXPECT_EQ(readWholeFile(dir / "pic.cfg"), script) << c.what;
  }
}

TEST(CommandLine, HelpAndVersion) {
  TempDir dir;
  const ProgramRun help = runProgramWith(dir.path(), {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: pixelvane [OPTIONS] PICTURE...\n")) << help.out;
  EXPECT_NE(help.out.find("Example:\n  pixelvane "), std::string::npos) << help.out;
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(runProgramWith(dir.path(), {"-h"}).out, help.out);

  const ProgramRun version = runProgramWith(dir.path(), {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "pixelvane " PIXELVANE_VERSION "\n");
  EXPECT_EQ(version.err, "");
  EXPECT_TRUE(dir.entries().empty());
}

// Short options bundled as GNU tools take them: -qo DIR is -q -o DIR, and
// -qj1 is -q -j1; the scripts are those of the options spelt out.
TEST(CommandLine, BundledShortOptions) {
  for (const std::vector<std::string>& options :
       std::vector<std::vector<std::string>>{{"-qo", "out"}, {"-qj1", "--output-d=out"}}) {
    TempDir dir;
    fillFolder(dir);
    std::map<std::string, std::string> expected = filesUnder(dir.path());
    expected["out/art.cfg"] = good("art")->script();
    expected["out/red.cfg"] = good("red.bmp")->script();
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {"art", "red.bmp"});
    const ProgramRun run = runProgramWith(dir.path(), arguments);
    EXPECT_EQ(run.status, 0) << options.front() << ": " << run.err;
    EXPECT_EQ(run.out, "") << options.front();
    EXPECT_EQ(run.err, "") << options.front();
    EXPECT_EQ(filesUnder(dir.path()), expected) << options.front();
  }
}

// Standard output on a pipe nobody reads (on Windows too), as with
// `pixelvane *.bmp | head -1`: the run ends quietly with 1 and leaves only
// whole scripts.
TEST(CommandLine, OutputToAClosedPipeEndsQuietly) {
  const std::vector<std::vector<std::string>> runs = {
      {"--help"}, {"--version"}, {"-j", "1", "red.bmp", "GLASS.BMP", "art"}};
  for (const std::vector<std::string>& arguments : runs) {
    TempDir dir;
    fillFolder(dir);
    const auto before = filesUnder(dir.path());
    ProgramSetup setup;
    setup.dir = dir.path();
    setup.arguments = arguments;
    setup.readerGone = ReaderGone::Output;
    const ProgramRun run = runProgram(setup);
    EXPECT_TRUE(run.exitedWith(1)) << arguments.front() << ": " << run.ending();
    EXPECT_EQ(run.err, "");
    // The first picture is converted before any line is written; the ones
    // after it may be or not, but each script there is whole.
    std::map<std::string, std::string> expected = before;
    for (std::size_t n = 2; n < arguments.size(); ++n) {
      fs::path script = fromUtf8(arguments[n]);
      script.replace_extension(".cfg");
      if (n == 2 || fs::exists(dir.path() / script)) {
        expected[shown(script.generic_u8string())] = good(arguments[n])->script();
      }
    }
    EXPECT_EQ(filesUnder(dir.path()), expected) << arguments.front();
  }
}

// The same pictures through the dialogue and through the command line give
// the same scripts, byte for byte. The dialogue reads names ending in
// ".bmp", so it gets copies named p0.bmp, p1.bmp and so on.
TEST(CommandLine, ScriptsAreTheDialogues) {
  TempDir dir;
  fillFolder(dir);
  TempDir dialogue;
  std::string answers;
  std::vector<std::string> arguments;
  const std::vector<GoodPicture> pictures = goodPictures();
  for (std::size_t n = 0; n < pictures.size(); ++n) {
    const std::string copy = "p" + std::to_string(n);
    testbmp::writeFile(dialogue / (copy + ".bmp"), pictures[n].file);
    answers.append(copy).append("\n").append(copy).append("\n");
    arguments.push_back(pictures[n].name);
  }
  const ProgramRun asked = runProgramWith(dialogue.path(), {}, answers);
  ASSERT_EQ(asked.status, 0);
  const ProgramRun batch = runProgramWith(dir.path(), arguments);
  ASSERT_EQ(batch.status, 0) << batch.err;
  for (std::size_t n = 0; n < pictures.size(); ++n) {
    fs::path script = fromUtf8(pictures[n].name);
    script.replace_extension(".cfg");
    const std::string fromDialogue = readWholeFile(dialogue / ("p" + std::to_string(n) + ".cfg"));
    EXPECT_FALSE(fromDialogue.empty()) << n;
    EXPECT_EQ(readWholeFile(dir.path() / script), fromDialogue) << pictures[n].name;
  }
}

// Many pictures of different sizes and depths, some bad, on one thread and
// on eight: the same files and the same lines.
TEST(CommandLine, OneJobAndEightJobsAgree) {
  std::vector<std::string> names;
  const auto fill = [&names](const TempDir& dir) {
    names.clear();
    for (int n = 0; n < 40; ++n) {
      const std::string name = "pic" + std::to_string(n) + ".bmp";
      names.push_back(name);
      if (n % 7 == 3) {
        writeWholeFile(dir / name, "broken " + std::to_string(n));
        continue;
      }
      const std::size_t width = static_cast<std::size_t>(1 + n * 13 % 61);
      const std::size_t height = static_cast<std::size_t>(1 + n * 29 % 47);
      std::vector<std::vector<testbmp::Rgba>> rows(height, std::vector<testbmp::Rgba>(width));
      for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
          rows[y][x] = {static_cast<std::uint8_t>(x * 7 + static_cast<std::size_t>(n)),
                        static_cast<std::uint8_t>(y * 11), static_cast<std::uint8_t>(x ^ y),
                        static_cast<std::uint8_t>(n % 2 == 0 ? 0 : x + y)};
        }
      }
      testbmp::writeFile(dir / name, testbmp::encode(rows, n % 3 == 0 ? 24 : 32));
    }
  };
  TempDir one;
  fill(one);
  TempDir eight;
  fill(eight);
  std::vector<std::string> arguments = {"-j", "1"};
  arguments.insert(arguments.end(), names.begin(), names.end());
  const ProgramRun serial = runProgramWith(one.path(), arguments);
  arguments[1] = "8";
  const ProgramRun parallel = runProgramWith(eight.path(), arguments);
  EXPECT_EQ(serial.status, 1);
  EXPECT_EQ(parallel.status, 1);
  EXPECT_EQ(std::count(serial.out.begin(), serial.out.end(), '\n'), 34);
  EXPECT_EQ(std::count(serial.err.begin(), serial.err.end(), '\n'), 6);
  EXPECT_EQ(parallel.out, serial.out);
  EXPECT_EQ(parallel.err, serial.err);
  const auto files = filesUnder(one.path());
  EXPECT_EQ(files.size(), 74U);
  EXPECT_EQ(filesUnder(eight.path()), files);
}

// A name outside ASCII (and on Windows outside the ANSI code page too: the
// Greek and CJK letters) is read, written and printed as it is.
TEST(CommandLine, NamesOutsideAscii) {
  TempDir dir;
  const std::string name = "bild-\xC3\xBC-\xCE\xB1-\xE7\x94\xBB.bmp";
  const std::string script = "bild-\xC3\xBC-\xCE\xB1-\xE7\x94\xBB.cfg";
  testbmp::writeFile(dir.path() / fromUtf8(name), good("art")->file);
  const ProgramRun run = runProgramWith(dir.path(), {name});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, name + " -> " + script + ": " + good("art")->size() + "\n");
  EXPECT_EQ(readWholeFile(dir.path() / fromUtf8(script)), good("art")->script());
}

// The command line writes an uncompressed bitmap's script as its rows are
// read, after a first pass over them for 32 bits and for a size that leaves
// the data line's form open (1100 x 1100: one block or a concat); with a
// size bound the picture fits, it takes the two steps. A bitmap cut short
// (loaded with a warning that comes before its script) and a run-length one
// are loaded whole either way. Every case gives the same script, lines and
// status both ways, and replaces the old script.
TEST(CommandLine, ABitmapStreamedIntoItsScriptEndsAsTheTwoStepsDo) {
  constexpr int kWidth = 301;
  constexpr int kHeight = 200;
  const auto bitmapOf = [](int width, int height, std::uint16_t bitCount, bool alphaZero) {
    std::vector<std::vector<testbmp::Rgba>> rows =
        testbmp::samplePicture(static_cast<std::size_t>(width), static_cast<std::size_t>(height));
    for (auto& row : rows) {
      for (testbmp::Rgba& pixel : row) pixel.a = alphaZero ? 0 : pixel.a;
    }
    testbmp::BmpLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bitCount = bitCount;
    layout.pixelData = testbmp::storeRows(rows, bitCount);
    return testbmp::build(layout);
  };
  testbmp::BmpLayout plan;
  plan.width = kWidth;
  plan.height = kHeight;
  plan.pixelData = testbmp::storeRows(testbmp::samplePicture(kWidth, kHeight), 24);
  const std::vector<std::uint8_t> bottomUp = testbmp::build(plan);
  testbmp::BmpLayout topDownPlan = plan;
  topDownPlan.height = -kHeight;
  topDownPlan.pixelData = testbmp::storeRows(testbmp::samplePicture(kWidth, kHeight), 24, true);
  std::vector<std::uint8_t> cut = bottomUp;
  cut.resize(cut.size() - 1);
  testbmp::BmpLayout rlePlan = plan;
  rlePlan.bitCount = 8;
  rlePlan.compression = 1;
  rlePlan.palette = {{10, 20, 30, 0}, {40, 50, 60, 0}};
  // A run of 200 of entry 1 in the bottom row, then the end of the bitmap:
  // the pixels never set are white.
  rlePlan.pixelData = {200, 1, 0, 1};
  const struct {
    const char* name;
    std::vector<std::uint8_t> file;
    std::string err;
    int width = kWidth;
    int height = kHeight;
  } cases[] = {
      {"bottom-up", bottomUp, ""},
      {"top-down", testbmp::build(topDownPlan), ""},
      {"cut", cut,
       "pixelvane: cut.bmp: warning: pixel data ends after 199 of 200 rows; the rows above are "
       "left white\n"},
      {"rle", testbmp::build(rlePlan), ""},
      {"alpha-zero", bitmapOf(kWidth, kHeight, 32, true), ""},
      {"alpha", bitmapOf(kWidth, kHeight, 32, false), ""},
      {"open", bitmapOf(1100, 1100, 24, false),
       "pixelvane: open.bmp: note: 1,210,000 pixels take the game minutes to draw; --size 256x "
       "gives 256 x 256\n",
       1100, 1100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string picture = std::string(c.name) + ".bmp";
    const std::string script = std::string(c.name) + ".cfg";
    testbmp::writeFile(dir / picture, c.file);
    for (const char* folder : {"streamed", "whole"}) {
      fs::create_directory(dir / folder);
      std::ofstream(dir.path() / folder / script) << "old script";
    }
    const ProgramRun streamed = runProgramWith(dir.path(), {"-o", "streamed", picture});
    const ProgramRun twoSteps = runProgramWith(
        dir.path(),
        {"-o", "whole", "-s", std::to_string(c.width) + "x" + std::to_string(c.height), picture});
    EXPECT_TRUE(streamed.exitedWith(0)) << streamed.ending();
    EXPECT_TRUE(twoSteps.exitedWith(0)) << twoSteps.ending();
    EXPECT_EQ(streamed.err, c.err);
    EXPECT_EQ(twoSteps.err, c.err);
    std::string out = twoSteps.out;
    // The folder's name in the line, before the separator the system prints.
    if (const std::size_t at = out.find("-> whole"); at != std::string::npos) {
      out.replace(at, 8, "-> streamed");
    }
    EXPECT_EQ(streamed.out, out);
    const std::string text = readWholeFile(dir / "streamed" / script);
    EXPECT_EQ(text, readWholeFile(dir / "whole" / script));
    EXPECT_TRUE(text.starts_with("echo")) << text.substr(0, 40);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "streamed"), fs::directory_iterator()), 1);
  }
}

}  // namespace

}  // namespace pixelvane
