// The command line under interrupts and on a terminal: an interrupt while
// several scripts are being written removes every temporary file and keeps
// every finished script whole; the progress line is seen on a terminal and
// cleared at the end.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bmp_builder.h"
#include "child_process.h"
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

pid_t startBatch(const fs::path& dir, const std::vector<std::string>& arguments, int out) {
  return startProgramWith(dir, arguments, out, out);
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
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t pid = startBatch(reference.path(), arguments, out[1]);
    ::close(out[1]);
    drain(out[0]);
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "raw status " << status;
  }

  TempDir dir;
  fillBatch(dir.path());
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t pid = startBatch(dir.path(), arguments, out[1]);
  ::close(out[1]);
  ::fcntl(out[0], F_SETFL, ::fcntl(out[0], F_GETFL) | O_NONBLOCK);
  // Waits until two big scripts are being written at once.
  std::string output;
  bool twoInFlight = false;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!twoInFlight && std::chrono::steady_clock::now() < deadline) {
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
      output.append(buffer, static_cast<std::size_t>(n));
    }
    twoInFlight = temporaryFiles(dir.path(), "big") >= 2;
    if (!twoInFlight) std::this_thread::sleep_for(200us);
  }
  ::kill(pid, GetParam());
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(out[0]);

  ASSERT_TRUE(twoInFlight) << "never two temporary scripts at once; output:\n" << output;
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam()) << "raw status " << status;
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
  std::vector<char*> argv;
  std::string program = PIXELVANE_PROGRAM;
  argv.push_back(program.data());
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  // A pty reports EIO once the program has gone and everything is read.
  const std::string all = drain(master);
  ::close(master);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "raw status " << status;

  EXPECT_NE(all.find("\rConverting: "), std::string::npos) << all;
  EXPECT_NE(all.find(" pictures done, "), std::string::npos) << all;
  const std::vector<std::string> screen = screenOf(all);
  ASSERT_EQ(screen.size(), names.size()) << all;
  for (std::size_t n = 0; n < names.size(); ++n) {
    const std::string script = fs::path(names[n]).replace_extension(".cfg").string();
    EXPECT_TRUE(screen[n].starts_with(names[n] + " -> " + script + ": ")) << screen[n];
  }
}

}  // namespace

}  // namespace pixelvane
