#include "dialogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "bmp_builder.h"
#include "child_process.h"
#include "console_recorder.h"
#include "credit_line.h"
#include "expected_dialogue.h"
#include "file_names.h"
#include "not_found_text.h"
#include "png_builder.h"
#include "reference_script.h"
#include "temp_dir.h"

namespace pixelvane {

namespace {

const std::string credit = creditLine + "\n";

// One run of the dialogue over typed answers, with the pauses recorded
// instead of waited for.
struct Session {
  std::string transcript;
  std::vector<int> pauses;
};

Session converse(const std::string& answers) {
  ConsoleRecorder device;
  Session run;
  {
    std::istringstream in(answers);
    Console console(device);
    runDialogue(DialogueIo{in, console, [&run](int ms) { run.pauses.push_back(ms); }});
  }
  run.transcript = device.transcript();
  return run;
}

// What the child of a write-fault case makes of its setup.
enum class ChildSetup { Ready, ImpossibleHere, Failed };

// How a child ends that cannot be prepared on this machine.
constexpr int kChildImpossibleHere = 3;

// The same run in a child process prepared by `setup`. The child sends the
// transcript, a NUL and the pauses back through a pipe (reportedSession).
ProgramRun converseInChild(const std::string& answers, const std::function<ChildSetup()>& setup) {
#ifndef _WIN32
  return runInChild([&](int out) {
    const ChildSetup state = setup();
    if (state == ChildSetup::ImpossibleHere) return kChildImpossibleHere;
    if (state == ChildSetup::Failed) return kChildImpossibleHere + 1;
    const Session run = converse(answers);
    std::string report = run.transcript + '\0';
    for (const int ms : run.pauses) report += std::to_string(ms) + " ";
    writeAll(out, report);
    return 0;
  });
#else
  static_cast<void>(answers);
  static_cast<void>(setup);
  ProgramRun none;
  none.err = "no child processes on this system";
  return none;
#endif
}

Session reportedSession(const std::string& report) {
  const std::size_t end = report.find('\0');
  EXPECT_NE(end, std::string::npos) << "no pauses in the child's report: " << report;
  Session run{report.substr(0, end), {}};
  if (end == std::string::npos) return run;
  std::istringstream pauses(report.substr(end + 1));
  for (int ms = 0; pauses >> ms;) run.pauses.push_back(ms);
  return run;
}

class Dialogue : public testing::Test {
 protected:
  std::string at(const std::string& name) const { return (dir / name).string(); }
  void writeBitmap(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    testbmp::writeFile(dir / name, bytes);
  }

  TempDir dir;
};

// The reason line after "Failed to open image!" for names typed in full
// (absolute, so no folder is named): the names tried, and the reason.
// The names tried for an answer without an extension, in their order.
std::vector<std::string> namesFor(const std::string& typed) {
  std::vector<std::string> names = {typed + ".bmp", typed};
  for (const char* extension : {".png", ".jpg", ".jpeg", ".gif", ".webp"}) {
    names.push_back(typed + extension);
  }
  return names;
}

std::string triedLine(const std::vector<std::string>& names, const std::string& reason) {
  std::string line = "Tried";
  for (std::size_t i = 0; i < names.size(); ++i) line += (i == 0 ? " \"" : ", \"") + names[i] + '"';
  return line + ": " + reason;
}

// A 2 x 1 picture, red on the left and white on the right.
const std::vector<std::uint8_t> redWhite =
    testbmp::encode({{{255, 0, 0, 0}, {255, 255, 255, 0}}}, 24);

TEST_F(Dialogue, ConvertsOnePictureAndEndsWithTheInput) {
  writeBitmap("pic.bmp", redWhite);
  const Session run = converse(at("pic") + "\n" + at("art") + "\n");
  EXPECT_EQ(run.transcript, expectedBanner + expectedFirstPrompt + expectedSecondPrompt +
                                "{14}\nConverting Image:\t{15}"
                                "\b\b\b\b\b 100%\b\b\b\b\b 100%"
                                "{15}\b\b\b\bDone!         \n"
                                "{14}Writing data to file:\t{15}Done!\n" +
                                expectedFirstPrompt);
  EXPECT_EQ(run.pauses, (std::vector<int>{500, 500, 250}));
  EXPECT_EQ(readWholeFile(dir / "art.cfg"),
            withHostLineBreaks(credit + "imgwidth = 2\nimgdata = [  255 0 0 0 255 255 255 0 ]"));
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"art.cfg", "pic.bmp"}));
}

TEST_F(Dialogue, AlphaIsAnnouncedAndSwitchedOn) {
  writeBitmap("a.bmp", testbmp::encode({{{10, 20, 30, 0}}, {{40, 50, 60, 128}}}, 32));
  const Session run = converse(at("a.bmp") + "\n" + at("out") + "\n");
  EXPECT_EQ(run.transcript, expectedBanner + expectedFirstPrompt + expectedSecondPrompt +
                                expectedConversion(1, 2, true) + expectedFirstPrompt);
  EXPECT_EQ(readWholeFile(dir / "out.cfg"),
            withHostLineBreaks(
                credit + "imgwidth = 1\ndrawalpha = 1\nimgdata = [  10 20 30 0 40 50 60 128 ]"));
}

TEST_F(Dialogue, AnswersEndingInCrLfLoseBothCharacters) {
  writeBitmap("my pic.bmp", redWhite);
  converse(at("my pic") + "\r\n" + at("my art") + "\r\n");
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"my art.cfg", "my pic.bmp"}));
}

// Names that are no picture to open: each is reported, nothing is paused
// for, and the first question comes again.
struct NoPictureCase {
  std::string name;
  std::string typed;
  // Makes what the typed name (with ".bmp") finds in the folder; true when it could.
  std::function<bool(const TempDir&)> make;
  // Why nothing opened, after the first name in quotes; the system's words
  // for a missing file when empty.
  std::string refusal;
  friend void PrintTo(const NoPictureCase& c, std::ostream* os) { *os << c.name; }
};

class DialogueRefuses : public Dialogue, public testing::WithParamInterface<NoPictureCase> {};

TEST_P(DialogueRefuses, TheNameAndAsksAgain) {
  ASSERT_TRUE(GetParam().make(dir));
  const Session run = converse(at(GetParam().typed) + "\n");
  std::string typed = at(GetParam().typed);
  std::replace(typed.begin(), typed.end(), '\0', '?');
  const std::string reason =
      GetParam().refusal.empty() ? notFoundText() : '"' + typed + ".bmp\": " + GetParam().refusal;
  EXPECT_EQ(run.transcript, expectedBanner + expectedFirstPrompt +
                                expectedOpenFailureWith(triedLine(namesFor(typed), reason)) +
                                expectedFirstPrompt);
  EXPECT_TRUE(run.pauses.empty());
}

std::vector<NoPictureCase> noPictureCases() {
  std::vector<NoPictureCase> cases = {
      {"MissingFile", "nothing", [](const TempDir&) { return true; }, ""},
      {"Folder", "folder",
       [](const TempDir& d) { return std::filesystem::create_directory(d / "folder.bmp"); },
       "it is a folder"},
  };
#ifndef _WIN32
  // Opening a named pipe for reading waits for a writer that never comes:
  // the dialogue must refuse it as it refuses a folder, not hang.
  cases.push_back({"NamedPipe", "pipe",
                   [](const TempDir& d) { return ::mkfifo((d / "pipe.bmp").c_str(), 0600) == 0; },
                   "it is not a regular file"});
  // A typed name holding a NUL byte (possible from a pipe or a file, not from
  // the keyboard) names no file, though the part before the NUL does.
  cases.push_back({"NulByteInTheName", std::string("pic\0x", 5),
                   [](const TempDir& d) {
                     testbmp::writeFile(d / "pic", redWhite);
                     return true;
                   },
                   "the name is empty or holds a NUL character"});
#endif
  return cases;
}

INSTANTIATE_TEST_SUITE_P(NoPicture, DialogueRefuses, testing::ValuesIn(noPictureCases()),
                         [](const auto& tp) { return tp.param.name; });

TEST_F(Dialogue, APictureThatDoesNotLoadIsReportedAndNothingIsWritten) {
  writeWholeFile(dir / "text.bmp", "just some text, no bitmap here");
  const Session run = converse(at("text") + "\n" + at("out") + "\n");
  // The reader's own line comes first, then the converter's.
  const std::string prefix = expectedBanner + expectedFirstPrompt;
  ASSERT_EQ(run.transcript.substr(0, prefix.size()), prefix);
  const std::string rest = run.transcript.substr(prefix.size());
  const std::size_t lineEnd = rest.find('\n');
  ASSERT_NE(lineEnd, std::string::npos);
  EXPECT_EQ(rest.find('{'), lineEnd + 1) << "one diagnostic line, no colour change in it";
  // The second answer is taken as the next picture's name and is missing too.
  EXPECT_EQ(rest.substr(lineEnd + 1),
            expectedLoadFailure + expectedFirstPrompt +
                expectedOpenFailureWith(triedLine(namesFor(at("out")), notFoundText())) +
                expectedFirstPrompt);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"text.bmp"}));
}

// A PNG typed with its full name converts; its plain RGB gives Alpha 0 and
// no alpha line. The ".bmp" of the name rule still comes first: "pic" means
// pic.bmp even beside a pic.png, and "pic.png" means pic.png.bmp when there
// is one.
TEST_F(Dialogue, APngTypedInFullConvertsAndPicStillMeansPicBmp) {
  writeBitmap("pic.png", testpng::encode({{{255, 0, 0}, {1, 2, 3}}}, 8, 2));
  writeBitmap("pic.bmp", redWhite);
  const Session run = converse(at("pic.png") + "\n" + at("fromPng") + "\n" + at("pic") + "\n" +
                               at("fromBmp") + "\n");
  EXPECT_EQ(run.transcript, expectedBanner + expectedFirstPrompt + expectedSecondPrompt +
                                expectedConversion(2, 1, false) + expectedFirstPrompt +
                                expectedSecondPrompt + expectedConversion(2, 1, false) +
                                expectedFirstPrompt);
  EXPECT_EQ(readWholeFile(dir / "fromPng.cfg"),
            withHostLineBreaks(credit + "imgwidth = 2\nimgdata = [  255 0 0 0 1 2 3 0 ]"));
  EXPECT_EQ(readWholeFile(dir / "fromBmp.cfg"),
            withHostLineBreaks(credit + "imgwidth = 2\nimgdata = [  255 0 0 0 255 255 255 0 ]"));

  writeBitmap("pic.png.bmp", redWhite);
  converse(at("pic.png") + "\n" + at("again") + "\n");
  EXPECT_EQ(readWholeFile(dir / "again.cfg"), readWholeFile(dir / "fromBmp.cfg"));
}

// A PNG with alpha is announced; PIC.BMP opens as typed when there is no
// PIC.BMP.bmp.
TEST_F(Dialogue, APngWithAlphaAndAnUpperCaseBitmapName) {
  writeBitmap("a.png", testpng::encode({{{10, 20, 30, 255}, {40, 50, 60, 0}}}, 8, 6));
  writeBitmap("PIC.BMP", redWhite);
  converse(at("a.png") + "\n" + at("a") + "\n" + at("PIC.BMP") + "\n" + at("b") + "\n");
  EXPECT_EQ(readWholeFile(dir / "a.cfg"),
            withHostLineBreaks(
                credit + "imgwidth = 2\ndrawalpha = 1\nimgdata = [  10 20 30 255 40 50 60 0 ]"));
  EXPECT_EQ(readWholeFile(dir / "b.cfg"),
            withHostLineBreaks(credit + "imgwidth = 2\nimgdata = [  255 0 0 0 255 255 255 0 ]"));
}

// A PNG that does not decode whole says why, and nothing is written.
TEST_F(Dialogue, ARefusedPngSaysWhy) {
  std::vector<std::uint8_t> bytes = testpng::encode({{{1, 2, 3}}}, 8, 2);
  bytes.resize(bytes.size() - 12);  // no IEND
  writeBitmap("cut.png", bytes);
  const Session run = converse(at("cut.png") + "\n" + at("out") + "\n");
  EXPECT_EQ(run.transcript,
            expectedBanner + expectedFirstPrompt +
                "PNG error: file ends before the end of the PNG data (its IEND chunk)\n" +
                expectedLoadFailure + expectedFirstPrompt +
                expectedOpenFailureWith(triedLine(namesFor(at("out")), notFoundText())) +
                expectedFirstPrompt);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"cut.png"}));
}

TEST_F(Dialogue, TruncatedPixelDataIsConvertedWithWhiteRows) {
  std::vector<std::uint8_t> bytes = testbmp::encode({{{1, 2, 3, 0}}, {{4, 5, 6, 0}}}, 24);
  bytes.erase(bytes.end() - 4, bytes.end());  // drops the last stored row, the top one
  writeBitmap("cut.bmp", bytes);
  const Session run = converse(at("cut") + "\n" + at("cut") + "\n");
  const std::string prefix = expectedBanner + expectedFirstPrompt;
  const std::string suffix =
      expectedSecondPrompt + expectedConversion(1, 2, false) + expectedFirstPrompt;
  ASSERT_GT(run.transcript.size(), prefix.size() + suffix.size());
  const std::string diagnostics =
      run.transcript.substr(prefix.size(), run.transcript.size() - prefix.size() - suffix.size());
  EXPECT_EQ(std::count(diagnostics.begin(), diagnostics.end(), '\n'), 1);
  EXPECT_EQ(diagnostics.back(), '\n');
  EXPECT_EQ(run.transcript.substr(run.transcript.size() - suffix.size()), suffix);
  EXPECT_EQ(readWholeFile(dir / "cut.cfg"),
            withHostLineBreaks(credit + "imgwidth = 1\nimgdata = [  255 255 255 0 4 5 6 0 ]"));
}

// A 64 x 64 picture: its script runs to about 60 KiB.
std::vector<std::uint8_t> gradient() {
  std::vector<std::vector<testbmp::Rgba>> rows(64);
  for (std::size_t y = 0; y < rows.size(); ++y) {
    for (std::size_t x = 0; x < 64; ++x) {
      rows[y].push_back({static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4), 7, 0});
    }
  }
  return testbmp::encode(rows, 24);
}

const std::string kOldScript = "// an earlier script\n";

// Writing the script fails: a folder that is missing or not writable, a
// folder where the file should go, a name the system cannot take, a full
// disk. The pass runs all the same, with the usual pauses, and the console
// tells the failure once, at the end. No temporary file is left behind, and
// whatever stood under the script's name keeps its contents.
struct WriteFaultCase {
  std::string name;
  std::string script;  // the second answer, below the test's folder
  // Makes the folder's part of the fault beside "pic.bmp".
  std::function<void(const TempDir&)> prepare;
  std::vector<std::string> tree;                          // the folder afterwards
  std::vector<std::pair<std::string, std::string>> kept;  // files and their unchanged contents
  // When set, the dialogue runs in a child process that this prepares first,
  // for what the test runner must not take on itself: limits, dropped
  // privileges.
  std::function<ChildSetup()> inChild;
  // How the reason line's reason begins; "@" stands for the test's folder
  // and a separator.
  std::string problem;
  friend void PrintTo(const WriteFaultCase& c, std::ostream* os) { *os << c.name; }
};

class ScriptWriteFault : public Dialogue, public testing::WithParamInterface<WriteFaultCase> {};

TEST_P(ScriptWriteFault, IsReportedOnceAndLeavesTheFolderAsItWas) {
  const WriteFaultCase& c = GetParam();
  writeBitmap("pic.bmp", gradient());
  c.prepare(dir);
  const std::string answers = at("pic") + "\n" + at(c.script) + "\n";
  Session run;
  if (c.inChild) {
    const ProgramRun child = converseInChild(answers, c.inChild);
    if (child.exitedWith(kChildImpossibleHere)) GTEST_SKIP() << "the child cannot be prepared here";
    ASSERT_TRUE(child.exitedWith(0)) << child.ending() << " " << child.err;
    run = reportedSession(child.out);
  } else {
    run = converse(answers);
  }
  // After the message, one line that names the script (a NUL shown as '?')
  // and gives the reason.
  std::string shownScript = at(c.script) + ".cfg";
  std::replace(shownScript.begin(), shownScript.end(), '\0', '?');
  std::string prefix = expectedBanner + expectedFirstPrompt + expectedSecondPrompt +
                       expectedConversion(64, 64, false, false, '"' + shownScript + "\": ");
  prefix.pop_back();  // the line goes on with the reason
  ASSERT_EQ(run.transcript.substr(0, prefix.size()), prefix);
  const std::size_t lineEnd = run.transcript.find('\n', prefix.size());
  ASSERT_NE(lineEnd, std::string::npos);
  std::string problem = c.problem;
  if (const std::size_t folder = problem.find('@'); folder != std::string::npos) {
    problem.replace(folder, 1, at(""));
  }
  EXPECT_EQ(run.transcript.substr(prefix.size(), lineEnd - prefix.size()).rfind(problem, 0), 0u)
      << run.transcript.substr(prefix.size(), lineEnd - prefix.size());
  EXPECT_EQ(run.transcript.substr(lineEnd + 1), expectedFirstPrompt);
  EXPECT_EQ(run.pauses, (std::vector<int>{500, 500, 250}));
  EXPECT_EQ(dir.tree(), c.tree);
  for (const auto& [file, contents] : c.kept) {
    EXPECT_EQ(readWholeFile(dir / file), contents) << file;
  }
}

std::vector<WriteFaultCase> writeFaultCases() {
  const auto nothing = [](const TempDir&) {};
  std::vector<WriteFaultCase> cases = {
      {"MissingFolder",
       "no such folder/art",
       nothing,
       {"pic.bmp"},
       {},
       {},
       "the folder \"@no such folder\" does not exist"},
      {"FolderInTheScriptsPlace",
       "art",
       [](const TempDir& d) {
         std::filesystem::create_directory(d / "art.cfg");
         writeWholeFile(d / "art.cfg" / "inside.txt", kOldScript);
       },
       {"art.cfg", "art.cfg/inside.txt", "pic.bmp"},
       {{"art.cfg/inside.txt", kOldScript}},
       {},
       "cannot put it in place: "},
  };
#ifndef _WIN32
  // A typed name holding a NUL byte (possible from a pipe or a file, not from
  // the keyboard) cannot name a file: the system would see only the part
  // before the NUL.
  cases.push_back({"NulByteInTheName",
                   std::string("art\0x", 5),
                   nothing,
                   {"pic.bmp"},
                   {},
                   {},
                   "the name is empty or holds a NUL character"});
  // Writes beyond 4 KiB fail with EFBIG, as on a full disk, once the signal
  // that would otherwise end the process is ignored.
  cases.push_back({"FullDisk",
                   "art",
                   [](const TempDir& d) { writeWholeFile(d / "art.cfg", kOldScript); },
                   {"art.cfg", "pic.bmp"},
                   {{"art.cfg", kOldScript}},
                   [] {
                     ::signal(SIGXFSZ, SIG_IGN);
                     rlimit limit{};
                     if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return ChildSetup::Failed;
                     limit.rlim_cur = 4096;
                     return ::setrlimit(RLIMIT_FSIZE, &limit) == 0 ? ChildSetup::Ready
                                                                   : ChildSetup::Failed;
                   },
                   "writing failed: "});
  // A folder that its user may read but not write. Root writes into any
  // folder, so the child gives up root first when it has it; a user without
  // root is refused by the permissions alone.
  cases.push_back({"FolderNotWritable",
                   "locked/art",
                   [](const TempDir& d) {
                     namespace fs = std::filesystem;
                     fs::create_directory(d / "locked");
                     writeWholeFile(d / "locked" / "art.cfg", kOldScript);
                     const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec |
                                           fs::perms::group_read | fs::perms::group_exec |
                                           fs::perms::others_read | fs::perms::others_exec;
                     fs::permissions(d / "locked", readOnly);
                     fs::permissions(d.path(), fs::perms::others_read | fs::perms::others_exec,
                                     fs::perm_options::add);
                     fs::permissions(d / "pic.bmp", fs::perms::others_read, fs::perm_options::add);
                   },
                   {"locked", "locked/art.cfg", "pic.bmp"},
                   {{"locked/art.cfg", kOldScript}},
                   [] {
                     if (::geteuid() != 0) return ChildSetup::Ready;
                     const passwd* nobody = ::getpwnam("nobody");
                     if (nobody == nullptr) return ChildSetup::ImpossibleHere;
                     const bool dropped = ::setgroups(0, nullptr) == 0 &&
                                          ::setgid(nobody->pw_gid) == 0 &&
                                          ::setuid(nobody->pw_uid) == 0;
                     return dropped ? ChildSetup::Ready : ChildSetup::ImpossibleHere;
                   },
                   "the script is read-only: Permission denied"});
#endif
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptWriteFault, testing::ValuesIn(writeFaultCases()),
                         [](const auto& tp) { return tp.param.name; });

// The faults' counterpart: the picture and the names are sound, so the
// failures above come from the faults alone, and the script is larger than
// the full disk's limit.
TEST_F(Dialogue, TheFaultsPictureReplacesAnEarlierScriptWhereNothingStopsIt) {
  writeBitmap("pic.bmp", gradient());
  writeWholeFile(dir / "art.cfg", kOldScript);
  const Session run = converse(at("pic") + "\n" + at("art") + "\n");
  EXPECT_EQ(run.transcript, expectedBanner + expectedFirstPrompt + expectedSecondPrompt +
                                expectedConversion(64, 64, false) + expectedFirstPrompt);
  EXPECT_GT(readWholeFile(dir / "art.cfg").size(), 4096u);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"art.cfg", "pic.bmp"}));
}

// A script typed as the picture opens as one, and converted under another
// name gives the same script; under its own name it is refused and kept.
TEST_F(Dialogue, AScriptIsAPictureButNeverWrittenOverItself) {
  const std::string script =
      withHostLineBreaks(credit + "imgwidth = 2\nimgdata = [  255 0 0 0 255 255 255 0 ]");
  writeWholeFile(dir / "art.cfg", script);
  const Session run =
      converse(at("art.cfg") + "\n" + at("art") + "\n" + at("art.cfg") + "\n" + at("copy") + "\n");
  const std::string refusal = "{14}\nConverting Image:\t{15}{12}Failed to write file!\n\n{7}\"" +
                              at("art.cfg") +
                              "\": it is the picture being converted; give the script another "
                              "name\n";
  EXPECT_EQ(run.transcript, expectedBanner + expectedFirstPrompt + expectedSecondPrompt + refusal +
                                expectedFirstPrompt + expectedSecondPrompt +
                                "{14}\nConverting Image:\t{15}"
                                "\b\b\b\b\b 100%\b\b\b\b\b 100%"
                                "{15}\b\b\b\bDone!         \n"
                                "{14}Writing data to file:\t{15}Done!\n" +
                                expectedFirstPrompt);
  EXPECT_EQ(readWholeFile(dir / "art.cfg"), script);
  EXPECT_EQ(readWholeFile(dir / "copy.cfg"), script);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"art.cfg", "copy.cfg"}));
}

TEST_F(Dialogue, TheSameNameTwiceOverwritesTheFirstScript) {
  writeBitmap("one.bmp", redWhite);
  writeBitmap("two.bmp", testbmp::encode({{{9, 8, 7, 0}}}, 24));
  converse(at("one") + "\n" + at("art") + "\n" + at("two") + "\n" + at("art") + "\n");
  EXPECT_EQ(readWholeFile(dir / "art.cfg"),
            withHostLineBreaks(credit + "imgwidth = 1\nimgdata = [  9 8 7 0 ]"));
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"art.cfg", "one.bmp", "two.bmp"}));
}

TEST_F(Dialogue, EndOfInputAtTheSecondQuestionWritesNothing) {
  writeBitmap("pic.bmp", redWhite);
  const Session run = converse(at("pic") + "\n");
  EXPECT_EQ(run.transcript, expectedBanner + expectedFirstPrompt + expectedSecondPrompt);
  EXPECT_TRUE(run.pauses.empty());
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"pic.bmp"}));
}

TEST_F(Dialogue, ALastAnswerWithoutLineEndStillCounts) {
  writeBitmap("pic.bmp", redWhite);
  converse(at("pic") + "\n" + at("art"));
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"art.cfg", "pic.bmp"}));
}

// Answers as a console or terminal types them for a file dropped into it.
// "@" stands for the test's folder, with a separator after it.
struct DroppedCase {
  const char* name;
  const char* file;   // the picture as it is named in the folder
  const char* typed;  // the answer to the first question
  friend std::ostream& operator<<(std::ostream& out, const DroppedCase& c) { return out << c.name; }
};

std::string caseName(const testing::TestParamInfo<DroppedCase>& info) { return info.param.name; }

class DroppedPicture : public Dialogue, public testing::WithParamInterface<DroppedCase> {
 protected:
  std::string typed() const {
    std::string answer = GetParam().typed;
    answer.replace(answer.find('@'), 1, at(""));
    return answer;
  }
};

// A 1 x 1 picture whose red value tells which file was read, and its script.
std::vector<std::uint8_t> marked(std::uint8_t red) {
  return testbmp::encode({{{red, 0, 0, 0}}}, 24);
}
std::string markedScript(int red) {
  return withHostLineBreaks(credit + "imgwidth = 1\nimgdata = [  " + std::to_string(red) +
                            " 0 0 0 ]");
}

TEST_P(DroppedPicture, IsConvertedAsIfItsNameWereTyped) {
  writeBitmap(GetParam().file, marked(7));
  const Session run = converse(typed() + "\n" + at("art") + "\n");
  EXPECT_EQ(run.transcript, expectedBanner + expectedFirstPrompt + expectedSecondPrompt +
                                expectedConversion(1, 1, false) + expectedFirstPrompt);
  EXPECT_EQ(run.pauses, (std::vector<int>{500, 500, 250}));
  EXPECT_EQ(readWholeFile(dir / "art.cfg"), markedScript(7));
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"art.cfg", GetParam().file}));
}

INSTANTIATE_TEST_SUITE_P(
    Drops, DroppedPicture,
    testing::Values(DroppedCase{"DoubleQuotes", "my pic.bmp", "\"@my pic.bmp\""},
                    DroppedCase{"DoubleQuotesAndNoExtension", "my pic.bmp", "\"@my pic\""},
                    DroppedCase{"SingleQuotesAndATrailingSpace", "my pic.bmp", "'@my pic.bmp' "},
                    DroppedCase{"TrailingSpaces", "pic.bmp", "@pic.bmp  "}),
    caseName);

// Answers that still name no file, with "pic.bmp" and a folder "folder.bmp"
// beside them: one message, as for any missing picture.
class NotADroppedPicture : public DroppedPicture {};

TEST_P(NotADroppedPicture, IsReportedOnceAndAskedForAgain) {
  writeBitmap("pic.bmp", marked(7));
  std::filesystem::create_directory(dir / "folder.bmp");
  const Session run = converse(typed() + "\n");
  // The reason line starts with the name rule's name for the whole answer,
  // the first name tried, and is followed by the question again.
  const std::string start =
      expectedBanner + expectedFirstPrompt + expectedOpenFailure + "Tried \"" + typed() + ".bmp\"";
  ASSERT_EQ(run.transcript.substr(0, start.size()), start);
  const std::size_t lineEnd = run.transcript.find('\n', start.size());
  ASSERT_NE(lineEnd, std::string::npos);
  EXPECT_EQ(run.transcript.substr(lineEnd + 1), expectedFirstPrompt);
  EXPECT_TRUE(run.pauses.empty());
}

INSTANTIATE_TEST_SUITE_P(Answers, NotADroppedPicture,
                         testing::Values(DroppedCase{"MismatchedQuotes", "", "\"@pic.bmp'"},
                                         DroppedCase{"TwoPairsOfQuotes", "", "\"\"@pic.bmp\"\""},
                                         DroppedCase{"ASpaceInsideTheQuotes", "", "'@pic.bmp '"},
                                         DroppedCase{"AFolder", "", "\"@folder\""}),
                         caseName);

// A file whose name really has the quotes or the trailing space is read as
// typed, though "pic.bmp" is there too. Such answers begin with the name, so
// these tests run in their folder and give the old working folder back.
class TypedNameWithQuotesOrSpaces : public DroppedPicture {
 protected:
  TypedNameWithQuotesOrSpaces() : previous(std::filesystem::current_path()) {
    std::filesystem::current_path(dir.path());
  }
  ~TypedNameWithQuotesOrSpaces() override { std::filesystem::current_path(previous); }

  std::filesystem::path previous;
};

TEST_P(TypedNameWithQuotesOrSpaces, IsTakenAsTyped) {
  writeBitmap(GetParam().file, marked(1));
  writeBitmap("pic.bmp", marked(2));
  const Session run = converse(std::string(GetParam().typed) + "\nart\n");
  EXPECT_EQ(run.transcript, expectedBanner + expectedFirstPrompt + expectedSecondPrompt +
                                expectedConversion(1, 1, false) + expectedFirstPrompt);
  EXPECT_EQ(readWholeFile(dir / "art.cfg"), markedScript(1));
}

std::vector<DroppedCase> namesWithQuotesOrSpaces() {
  std::vector<DroppedCase> cases = {
      {"SingleQuotesAndATrailingSpace", "'pic.bmp' .bmp", "'pic.bmp' "},
      {"SingleQuotes", "'pic'.bmp", "'pic'"},
      {"ATrailingSpace", "pic .bmp", "pic "},
      {"ATrailingSpaceAfterTheExtension", "pic.bmp .bmp", "pic.bmp "}};
#ifndef _WIN32
  // Windows allows no double quotes in file names.
  cases.push_back({"DoubleQuotes", "\"pic\".bmp", "\"pic\""});
#endif
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Names, TypedNameWithQuotesOrSpaces,
                         testing::ValuesIn(namesWithQuotesOrSpaces()), caseName);

// The lines this dialogue adds are grey, as its reason lines are: the file
// that opened under another name, under the first question, and the
// drawing-time advice after "Done!", with the command for the picture.
TEST_F(Dialogue, TheOpenedLineAndTheAdviceAreGrey) {
  writeBitmap("arrow.png", testpng::encode({{{1, 2, 3}}}, 8, 2));
  writeBitmap("arrow.gif", redWhite);  // a bitmap by its bytes, whatever its name
  testbmp::BmpLayout headersOnly;
  headersOnly.width = 1001;
  headersOnly.height = 1000;
  writeBitmap("wide.bmp", testbmp::build(headersOnly));
  const Session run =
      converse(at("arrow") + "\n" + at("one") + "\n" + at("wide") + "\n" + at("art") + "\n");
  const std::string opened = expectedBanner + expectedFirstPrompt + "Opened \"" + at("arrow.png") +
                             "\" (also there: \"" + at("arrow.gif") + "\")\n" +
                             expectedSecondPrompt + expectedConversion(1, 1, false) +
                             expectedFirstPrompt;
  EXPECT_EQ(run.transcript.substr(0, opened.size()), opened);
  const std::string advice = "{14}Writing data to file:\t{15}Done!\n{7}\"" + at("art.cfg") +
                             "\": 1,001,000 pixels take the game minutes to draw; pixelvane "
                             "--size 256x " +
                             commandLineWord(at("wide.bmp")) + " gives 256 x 256\n" +
                             expectedFirstPrompt;
  EXPECT_TRUE(run.transcript.ends_with(advice)) << run.transcript.substr(
      run.transcript.size() - std::min<std::size_t>(400, run.transcript.size()));
}

TEST(DialogueStart, NoInputAtAllShowsTheBannerAndFirstQuestionOnly) {
  EXPECT_EQ(converse("").transcript, expectedBanner + expectedFirstPrompt);
}

}  // namespace

}  // namespace pixelvane
