// The names the dialogue opens, and the line it adds when none does, as a
// user meets them: the real program, its answers on standard input.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bmp_builder.h"
#include "credit_line.h"
#include "expected_dialogue.h"
#include "not_found_text.h"
#include "png_builder.h"
#include "program_run.h"
#include "reference_script.h"
#include "temp_dir.h"

namespace pixelvane {

namespace {

namespace fs = std::filesystem;

const std::string credit = creditLine + "\n";
const std::string banner = withoutColours(expectedBanner);
const std::string firstPrompt = withoutColours(expectedFirstPrompt);
const std::string secondPrompt = withoutColours(expectedSecondPrompt);
const std::string openFailure = withoutColours(expectedOpenFailure);

// A 1 x 1 picture whose red value tells which file was read, and its script.
std::vector<std::uint8_t> marked(std::uint8_t red) {
  return testbmp::encode({{{red, 0, 0, 0}}}, 24);
}
std::string markedScript(int red) {
  return withHostLineBreaks(credit + "imgwidth = 1\nimgdata = [  " + std::to_string(red) +
                            " 0 0 0 ]");
}

ProgramRun dialogueIn(const fs::path& dir, const std::string& answers,
                      const fs::path& program = {}) {
  ProgramSetup setup;
  setup.program = program;
  setup.dir = dir;
  setup.input = answers;
  setup.output = Output::Together;
  return runProgram(setup);
}

// `path` as a file manager hands it over: a file URI, each byte that is not
// a letter, a digit or one of "/-._~" percent-encoded; a drive's path gets a
// slash before it.
std::string fileUri(const fs::path& path) {
  const std::u8string text = path.generic_u8string();
  std::string uri = text.starts_with(u8"/") ? "file://" : "file:///";
  for (const char8_t c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 ||
        std::string_view("/-._~:").find(static_cast<char>(byte)) != std::string_view::npos) {
      uri.push_back(static_cast<char>(byte));
    } else {
      constexpr const char* kHex = "0123456789ABCDEF";
      uri += {'%', kHex[byte >> 4], kHex[byte & 15]};
    }
  }
  return uri;
}

// A folder as the program shows it: absolute, as the system resolves it.
std::string shownFolder(const fs::path& folder) {
  const std::u8string text = fs::canonical(folder).u8string();
  return std::string(text.begin(), text.end());
}

// "Tried" and the names the dialogue tries for an answer without an
// extension, in their order.
std::string triedNames(const std::string& name) {
  std::string line = "Tried \"" + name + ".bmp\", \"" + name + "\"";
  for (const char* extension : {".png", ".jpg", ".jpeg", ".gif", ".webp"}) {
    line += ", \"" + name + extension + "\"";
  }
  return line;
}

const std::string oneConversion =
    firstPrompt + secondPrompt + withoutColours(expectedConversion(1, 1, false));

// The same conversion of a file that opened under another name than the
// answer's own: the line that names it comes under the question.
std::string conversionOpening(const std::string& shownName) {
  return firstPrompt + "Opened \"" + shownName + "\"\n" + secondPrompt +
         withoutColours(expectedConversion(1, 1, false));
}

std::string utf8Of(const fs::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

// Names that open though the rule's ".bmp" name does not: an upper-case
// bitmap name and a PNG typed in full, each read as it is named.
TEST(PictureNames, TypedInFullTheyOpenAsTheyStand) {
  TempDir dir;
  testbmp::writeFile(dir / "PIC.BMP", marked(11));
  testbmp::writeFile(dir / "pic.png", testpng::encode({{{12, 0, 0}}}, 8, 2));
  const ProgramRun run = dialogueIn(dir.path(), "PIC.BMP\nupper\npic.png\npng\n");
  EXPECT_TRUE(run.exitedWith(0)) << run.ending();
  EXPECT_EQ(run.out, banner + oneConversion + oneConversion + firstPrompt);
  EXPECT_EQ(readWholeFile(dir / "upper.cfg"), markedScript(11));
  EXPECT_EQ(readWholeFile(dir / "png.cfg"), markedScript(12));
}

// The program started from another folder finds a picture put beside it,
// as the banner advises, and says where; the script goes to the working
// folder. A picture of that name in the working folder comes first, and so
// does any other name the working folder has for the answer: those are the
// answer's own names, and no line names them.
TEST(PictureNames, APictureBesideTheProgramIsFoundFromAnotherFolder) {
  TempDir root;
  const fs::path bin = root / "bin";
  const fs::path work = root / "work";
  fs::create_directory(bin);
  fs::create_directory(work);
  const fs::path program = bin / builtProgram().filename();
  fs::copy_file(builtProgram(), program);
  testbmp::writeFile(bin / "beside.bmp", marked(21));
  testbmp::writeFile(bin / "both.bmp", marked(22));
  testbmp::writeFile(work / "both.bmp", marked(23));
  testbmp::writeFile(bin / "shot.png.bmp", marked(24));
  testbmp::writeFile(work / "shot.png", testpng::encode({{{25, 0, 0}}}, 8, 2));

  const ProgramRun run = dialogueIn(work, "beside\nbeside\nboth\nboth\nshot.png\nshot\n", program);
  EXPECT_TRUE(run.exitedWith(0)) << run.ending();
  EXPECT_EQ(run.out, banner + conversionOpening(utf8Of(fs::canonical(bin) / "beside.bmp")) +
                         oneConversion + oneConversion + firstPrompt);
  EXPECT_EQ(readWholeFile(work / "beside.cfg"), markedScript(21));
  EXPECT_EQ(readWholeFile(work / "both.cfg"), markedScript(23));
  EXPECT_EQ(readWholeFile(work / "shot.cfg"), markedScript(25));
  EXPECT_FALSE(fs::exists(bin / "beside.cfg"));
}

// A missing picture: the names tried, the working folder and the program's
// folder, and the system's reason, on the line after the message and its
// blank line; then the question again.
TEST(PictureNames, AMissingPictureSaysWhereItWasLookedFor) {
  TempDir dir;
  const ProgramRun run = dialogueIn(dir.path(), "missing\n");
  EXPECT_TRUE(run.exitedWith(0)) << run.ending();
  EXPECT_EQ(run.out, banner + firstPrompt + openFailure + triedNames("missing") + " in " +
                         shownFolder(dir.path()) + " and " +
                         shownFolder(builtProgram().parent_path()) + ": " + notFoundText() + "\n" +
                         firstPrompt);
}

// The program's folder inside the working folder, as when the program is
// started as ./build/pixelvane, is shown as an absolute path too, as the
// working folder is.
TEST(PictureNames, TheProgramsFolderIsShownAsAnAbsolutePath) {
  TempDir work;
  const fs::path bin = work / "build";
  fs::create_directory(bin);
  const fs::path program = bin / builtProgram().filename();
  fs::copy_file(builtProgram(), program);
  const ProgramRun run = dialogueIn(work.path(), "missing\n", program);
  EXPECT_TRUE(run.exitedWith(0)) << run.ending();
  EXPECT_EQ(run.out, banner + firstPrompt + openFailure + triedNames("missing") + " in " +
                         shownFolder(work.path()) + " and " + shownFolder(bin) + ": " +
                         notFoundText() + "\n" + firstPrompt);
}

// A folder under the picture's name, beside the program too: the reason is
// the folder's, the first name that was there but did not open.
TEST(PictureNames, AFolderIsNamedAsTheReason) {
  TempDir root;
  const fs::path bin = root / "bin";
  const fs::path work = root / "work";
  fs::create_directories(bin / "pic.bmp");
  fs::create_directory(work);
  const fs::path program = bin / builtProgram().filename();
  fs::copy_file(builtProgram(), program);
  const ProgramRun run = dialogueIn(work, "pic\n", program);
  EXPECT_TRUE(run.exitedWith(0)) << run.ending();
  const fs::path refused = fs::canonical(bin) / "pic.bmp";
  const std::u8string refusedText = refused.u8string();
  EXPECT_EQ(run.out, banner + firstPrompt + openFailure + triedNames("pic") + " in " +
                         shownFolder(work) + " and " + shownFolder(bin) + ": \"" +
                         std::string(refusedText.begin(), refusedText.end()) +
                         "\": it is a folder\n" + firstPrompt);
}

// A script whose folder does not exist: the message, then the script's
// name and the folder that is missing, not the temporary file.
TEST(PictureNames, AScriptInAMissingFolderSaysWhy) {
  TempDir dir;
  testbmp::writeFile(dir / "pic.bmp", marked(31));
  fs::create_directory(dir / "sub");
  const ProgramRun run = dialogueIn(dir.path(), "pic\nsub/dir/out\n");
  EXPECT_TRUE(run.exitedWith(0)) << run.ending();
  EXPECT_EQ(run.out, banner + firstPrompt + secondPrompt +
                         withoutColours(expectedConversion(
                             1, 1, false, false,
                             "\"sub/dir/out.cfg\": the folder \"sub/dir\" does not exist")) +
                         firstPrompt);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"pic.bmp", "sub"}));
}

// A picture dragged from a file manager arrives as a file URI: it opens,
// percent-decoded, after today's names have been tried.
TEST(PictureNames, AFileUriOpensThePicture) {
  TempDir dir;
  testbmp::writeFile(dir / "my pic (1).bmp", marked(21));
  const fs::path picture = fs::canonical(dir.path()) / "my pic (1).bmp";
  const std::string uri = fileUri(picture);
  const ProgramRun run = dialogueIn(dir.path(), uri + "\nuri\n");
  EXPECT_TRUE(run.exitedWith(0)) << run.ending();
  const std::u8string decoded = picture.generic_u8string();
  EXPECT_EQ(run.out,
            banner + conversionOpening(std::string(decoded.begin(), decoded.end())) + firstPrompt);
  EXPECT_EQ(readWholeFile(dir / "uri.cfg"), markedScript(21));
}

#ifndef _WIN32
// Pasted from a terminal: shell characters escaped with backslashes, and a
// trailing space; and a name in the home folder. Each opens its picture.
TEST(PictureNames, PastedNamesOpenThePicture) {
  TempDir dir;
  fs::create_directory(dir / "art");
  testbmp::writeFile(dir / "art" / "it's (2).bmp", marked(22));
  testbmp::writeFile(dir / "art" / "home.bmp", marked(23));
  ProgramSetup setup;
  setup.dir = dir.path();
  setup.input = "art/it\\'s\\ \\(2\\).bmp \nescaped\n~/art/home.bmp\nhome\n";
  setup.output = Output::Together;
  setup.environment = {{"HOME", dir.path().string()}};
  const ProgramRun run = runProgram(setup);
  EXPECT_TRUE(run.exitedWith(0)) << run.ending();
  EXPECT_EQ(run.out, banner + conversionOpening("art/it's (2).bmp") +
                         conversionOpening(dir.path().string() + "/art/home.bmp") + firstPrompt);
  EXPECT_EQ(readWholeFile(dir / "escaped.cfg"), markedScript(22));
  EXPECT_EQ(readWholeFile(dir / "home.cfg"), markedScript(23));
}
#endif

}  // namespace

}  // namespace pixelvane
