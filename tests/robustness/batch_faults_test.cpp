// The command line under interrupts, on a terminal and given files that are
// no pictures: an interrupt while several scripts are being written removes
// every temporary file and keeps every finished script whole; the progress
// line is seen on a terminal and cleared at the end; a named pipe or a device
// is refused without being waited for.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "program_run.h"
#include "temp_dir.h"

namespace pixelvane {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A picture whose script takes a while to write (1536 x 1536: some 30 MiB).
std::vector<std::uint8_t> bigPicture() { return testbmp::patternSquare(1536); }

std::vector<std::uint8_t> smallPicture(std::uint8_t shade) {
  return testbmp::encode({{{shade, 2, 3, 0}, {4, 5, 6, 7}}}, 32);
}

// Temporary files in the folder whose names start with `prefix`.
std::size_t temporaryFiles(const fs::path& dir, const std::string& prefix = "") {
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix) && name.find(".tmp") != std::string::npos) ++count;
  }
  return count;
}

// The batch with its standard output and standard error in one pipe.
ProgramSetup batchSetup(const fs::path& dir, const std::vector<std::string>& arguments) {
  ProgramSetup setup;
  setup.dir = dir;
  setup.arguments = arguments;
  setup.output = Output::Together;
  return setup;
}

// The pictures of a batch: small ones that are done at once, then big ones
// that are still being written two at a time when the signal comes.
std::vector<std::string> fillBatch(const fs::path& dir) {
  std::vector<std::string> names;
  for (int n = 0; n < 3; ++n) {
    names.push_back("small" + std::to_string(n) + ".bmp");
    testbmp::writeFile(dir / names.back(), smallPicture(static_cast<std::uint8_t>(n)));
  }
  const std::vector<std::uint8_t> big = bigPicture();
  for (int n = 0; n < 4; ++n) {
    names.push_back("big" + std::to_string(n) + ".bmp");
    testbmp::writeFile(dir / names.back(), big);
  }
  return names;
}

class BatchInterrupt : public ::testing::TestWithParam<int> {};

TEST_P(BatchInterrupt, RemovesEveryTemporaryFileAndKeepsFinishedScripts) {
  // The scripts a whole run writes, for comparison.
  TempDir reference;
  const std::vector<std::string> names = fillBatch(reference.path());
  std::vector<std::string> arguments = {"-j", "2"};
  arguments.insert(arguments.end(), names.begin(), names.end());
  {
    const ProgramRun run = runProgram(batchSetup(reference.path(), arguments));
    ASSERT_TRUE(run.exitedWith(0)) << run.ending();
  }

  TempDir dir;
  fillBatch(dir.path());
  RunningProgram program(batchSetup(dir.path(), arguments));
  // Waits until two big scripts are being written at once.
  bool twoInFlight = false;
  while (!twoInFlight && program.read(1ms)) {
    twoInFlight = temporaryFiles(dir.path(), "big") >= 2;
  }
  twoInFlight = twoInFlight || temporaryFiles(dir.path(), "big") >= 2;
  ::kill(static_cast<pid_t>(program.id()), GetParam());
  const ProgramRun run = program.finish();
  const std::string& output = run.out;

  ASSERT_TRUE(twoInFlight) << "never two temporary scripts at once; output:\n" << output;
  EXPECT_TRUE(run.killedBy(GetParam())) << run.ending();
  EXPECT_EQ(temporaryFiles(dir.path()), 0U);
  std::size_t finished = 0;
  for (const std::string& name : dir.entries()) {
    if (fs::path(name).extension() != ".cfg") continue;
    ++finished;
    EXPECT_EQ(readWholeFile(dir / name), readWholeFile(reference / name)) << name;
  }
  // The small pictures come first and are done before the big ones start.
  EXPECT_GE(finished, 3U);
  EXPECT_LT(finished, names.size());
}

INSTANTIATE_TEST_SUITE_P(Signals, BatchInterrupt, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& tp) {
                           return tp.param == SIGINT    ? "SIGINT"
                                  : tp.param == SIGTERM ? "SIGTERM"
                                                        : "SIGHUP";
                         });

// What a terminal shows for the text: carriage returns go back to the start
// of the line and later characters overwrite earlier ones. Trailing blanks
// and empty lines at the end are left out.
std::vector<std::string> screenOf(const std::string& text) {
  std::vector<std::string> screen(1);
  std::size_t column = 0;
  for (const char c : text) {
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      screen.emplace_back();
      column = 0;
    } else {
      std::string& line = screen.back();
      if (line.size() <= column) line.resize(column + 1, ' ');
      line[column++] = c;
    }
  }
  for (std::string& line : screen) line.erase(line.find_last_not_of(' ') + 1);
  while (!screen.empty() && screen.back().empty()) screen.pop_back();
  return screen;
}

// On a terminal the run shows one progress line, redrawn in place; it is
// cleared before each picture's line and gone at the end, leaving only the
// pictures' lines on the screen.
TEST(BatchProgress, OnATerminalTheLineIsDrawnAndLeavesNoTrace) {
  TempDir dir;
  const std::vector<std::string> names = fillBatch(dir.path());
  std::vector<std::string> arguments = {"-j", "2"};
  arguments.insert(arguments.end(), names.begin(), names.end());
  ProgramSetup setup = batchSetup(dir.path(), arguments);
  setup.inputKind = Input::TextLeftOpen;  // nothing typed
  setup.output = Output::Terminal;
  const ProgramRun run = runProgram(setup);
  ASSERT_TRUE(run.exitedWith(0)) << run.ending();
  const std::string all = withoutNotes(run.out);

  EXPECT_NE(all.find("\rConverting: "), std::string::npos) << all;
  EXPECT_NE(all.find(" pictures done, "), std::string::npos) << all;
  const std::vector<std::string> screen = screenOf(all);
  ASSERT_EQ(screen.size(), names.size()) << all;
  for (std::size_t n = 0; n < names.size(); ++n) {
    const std::string script = fs::path(names[n]).replace_extension(".cfg").string();
    EXPECT_TRUE(screen[n].starts_with(names[n] + " -> " + script + ": ")) << screen[n];
  }
}

// A named pipe nobody writes to, a device and a folder, among pictures: none
// is waited for, and the pictures around them are converted. The pipe is
// read as a stream, which is empty without a writer; the device and the
// folder are refused for what they are. Opening the pipe for reading in the
// ordinary way would wait for a writer, and the run would be killed at its
// deadline.
TEST(BatchFaults, APipeADeviceAndAFolderAreNotWaitedFor) {
  TempDir dir;
  testbmp::writeFile(dir / "first.bmp", smallPicture(1));
  testbmp::writeFile(dir / "last.bmp", smallPicture(2));
  ASSERT_EQ(::mkfifo((dir / "pipe.bmp").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "device.bmp");
  fs::create_directory(dir / "folder.bmp");
  const std::vector<std::string> refused = {"pipe.bmp", "device.bmp", "folder.bmp"};
  std::vector<std::string> arguments = {"-j", "2", "first.bmp"};
  arguments.insert(arguments.end(), refused.begin(), refused.end());
  arguments.push_back("last.bmp");
  ProgramSetup setup = batchSetup(dir.path(), arguments);
  setup.output = Output::Apart;
  const ProgramRun run = runProgram(setup);

  ASSERT_TRUE(run.exitedWith(1)) << run.ending();
  EXPECT_EQ(run.err,
            "pixelvane: pipe.bmp: not converted: the file is empty\n"
            "pixelvane: device.bmp: not converted: cannot open it: it is not a regular file\n"
            "pixelvane: folder.bmp: not converted: cannot open it: it is a folder\n");
  EXPECT_TRUE(run.out.starts_with("first.bmp -> first.cfg: 2 x 1 pixels, ")) << run.out;
  EXPECT_NE(run.out.find("\nlast.bmp -> last.cfg: 2 x 1 pixels, "), std::string::npos) << run.out;
  EXPECT_TRUE(fs::is_regular_file(dir / "first.cfg"));
  EXPECT_TRUE(fs::is_regular_file(dir / "last.cfg"));
  EXPECT_FALSE(fs::exists(dir / "pipe.cfg"));
  EXPECT_FALSE(fs::exists(dir / "device.cfg"));
  EXPECT_FALSE(fs::exists(dir / "folder.cfg"));
}

}  // namespace

}  // namespace pixelvane
