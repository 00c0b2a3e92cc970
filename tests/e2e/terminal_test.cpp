// The real program with its standard output on a pseudo-terminal: the
// progress field is sent once per figure, and the screen shows what a pipe
// of every pixel's field would show.
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <utmp.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "child_process.h"
#include "expected_dialogue.h"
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
  int master = -1;
  int slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "openpty failed";
  termios settings{};
  ::tcgetattr(slave, &settings);
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  ::tcsetattr(slave, TCSANOW, &settings);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(master);
    if (::login_tty(slave) != 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
    ::setenv("NO_COLOR", "1", 1);
    ::execl(PIXELVANE_PROGRAM, PIXELVANE_PROGRAM, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(slave);
  // In canonical mode the end-of-input key at the start of a line ends the
  // input, as Ctrl+D does for a user.
  writeAll(master, answers + static_cast<char>(settings.c_cc[VEOF]));
  // Read until the program has gone: a pty reports EIO once its other side
  // has closed.
  std::string sent = drain(master);
  ::close(master);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "raw status " << status;
  return sent;
}

// The same with standard output into a pipe.
std::string runIntoAPipe(const fs::path& dir, const std::string& answers) {
  writeWholeFile(dir / "answers.txt", answers);
  const ChildResult result = runInChild([&dir](int outFd) {
    const int in = ::open((dir / "answers.txt").c_str(), O_RDONLY);
    if (in < 0 || ::dup2(in, STDIN_FILENO) < 0 || ::dup2(outFd, STDOUT_FILENO) < 0 ||
        ::chdir(dir.c_str()) != 0) {
      return 126;
    }
    ::execl(PIXELVANE_PROGRAM, PIXELVANE_PROGRAM, static_cast<char*>(nullptr));
    return 127;
  });
  EXPECT_TRUE(result.exitedWith(0)) << "raw status " << result.rawStatus;
  fs::remove(dir / "answers.txt");
  return result.output;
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
