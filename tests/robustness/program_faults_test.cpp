// The real program under interrupts and at the end of its input: whatever
// happens, an existing script survives, no temporary file is left and the
// terminal gets its own colours back.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bmp_builder.h"
#include "child_process.h"
#include "reference_script.h"
#include "temp_dir.h"

namespace pixelvane {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kOldScript = "// an earlier script\n";
const std::string kFirstPrompt = "Gimmie a file to convert: (Ideally in this same dir)\n";

// A picture big enough that writing its script takes a while (2048 x 2048:
// some 60 MiB of script).
void writeBigPicture(const fs::path& path) {
  testbmp::writeFile(path, testbmp::patternSquare(2048));
}

bool hasTemporaryFile(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().find(".tmp") != std::string::npos) return true;
  }
  return false;
}

// Starts the program in `dir`, its standard input and output on the given
// descriptors (closed in the parent afterwards).
pid_t startProgram(const fs::path& dir, int in, int out) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::execl(PIXELVANE_PROGRAM, PIXELVANE_PROGRAM, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

// Waits until the temporary script appears, reading (and dropping) the
// program's output meanwhile so that it never blocks on a full pipe.
bool waitForTemporaryFile(const fs::path& dir, int outFd, std::string& output) {
  ::fcntl(outFd, F_SETFL, ::fcntl(outFd, F_GETFL) | O_NONBLOCK);
  const auto deadline = std::chrono::steady_clock::now() + 120s;
  char buffer[65536];
  while (std::chrono::steady_clock::now() < deadline) {
    for (;;) {
      const ssize_t n = ::read(outFd, buffer, sizeof buffer);
      if (n <= 0) break;
      if (output.size() < (1u << 16)) output.append(buffer, static_cast<std::size_t>(n));
    }
    if (hasTemporaryFile(dir)) return true;
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

class Interrupt : public ::testing::TestWithParam<int> {};

TEST_P(Interrupt, MidConversionLeavesTheEarlierScriptAndNoTemporaryFile) {
  const int signalNumber = GetParam();
  TempDir dir;
  writeBigPicture(dir / "pic.bmp");
  writeWholeFile(dir / "art.cfg", kOldScript);
  int in[2];
  int out[2];
  ASSERT_EQ(::pipe(in), 0);
  ASSERT_EQ(::pipe(out), 0);
  const pid_t pid = startProgram(dir.path(), in[0], out[1]);
  ::close(in[0]);
  ::close(out[1]);
  // The answers stay open, so the program never sees the end of its input.
  writeAll(in[1], "pic\nart\n");

  std::string output;
  const bool started = waitForTemporaryFile(dir.path(), out[0], output);
  ::kill(pid, signalNumber);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(in[1]);
  ::close(out[0]);

  ASSERT_TRUE(started) << "no temporary script appeared; output so far:\n" << output;
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << "raw status " << status;
  EXPECT_EQ(readWholeFile(dir / "art.cfg"), kOldScript);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"art.cfg", "pic.bmp"}));
}

TEST_P(Interrupt, OnATerminalTheColourResetComesLast) {
  const int signalNumber = GetParam();
  TempDir dir;
  writeBigPicture(dir / "pic.bmp");
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
    ::unsetenv("NO_COLOR");
    ::execl(PIXELVANE_PROGRAM, PIXELVANE_PROGRAM, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  writeAll(master, "pic\nart\n");
  std::string output;
  const bool started = waitForTemporaryFile(dir.path(), master, output);
  ::kill(pid, signalNumber);
  // The terminal is read until the program has gone: its last words go to
  // the terminal, and a terminal nobody reads would hold them up.
  std::string rest;
  int status = 0;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n > 0) {
      rest.append(buffer, static_cast<std::size_t>(n));
      if (rest.size() > (1u << 16)) rest.erase(0, rest.size() - (1u << 15));
      continue;
    }
    if (::waitpid(pid, &status, WNOHANG) == pid) break;
    std::this_thread::sleep_for(1ms);
  }
  // What is still buffered; a pty reports EIO once the other side has closed.
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) & ~O_NONBLOCK);
  rest += drain(master);
  ::close(master);
  const std::string all = output + rest;

  ASSERT_TRUE(started) << "no temporary script appeared";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << "raw status " << status;
  ASSERT_NE(all.find("\x1b["), std::string::npos) << "no colours on a terminal at all";
  const std::string reset = "\x1b[0m";
  ASSERT_GE(all.size(), reset.size());
  EXPECT_EQ(all.substr(all.size() - reset.size()), reset)
      << "last bytes: " << ::testing::PrintToString(all.substr(all.size() - 40));
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"pic.bmp"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupt, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& tp) { return tp.param == SIGINT ? "SIGINT" : "SIGTERM"; });

// Runs the program with `stdinFd` as its standard input (or none at all when
// -1) and returns its exit status and output.
ChildResult runWithInput(const fs::path& dir, int stdinFd) {
  int out[2];
  if (::pipe(out) != 0) return {-1, ""};
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (stdinFd >= 0) {
      ::dup2(stdinFd, STDIN_FILENO);
    } else {
      ::close(STDIN_FILENO);
    }
    ::dup2(out[1], STDOUT_FILENO);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::execl(PIXELVANE_PROGRAM, PIXELVANE_PROGRAM, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  ChildResult result;
  result.output = drain(out[0]);
  ::close(out[0]);
  ::waitpid(pid, &result.rawStatus, 0);
  return result;
}

ChildResult runWithAnswers(const fs::path& dir, const std::string& answers) {
  const fs::path file = dir / "answers.txt";
  writeWholeFile(file, answers);
  const int fd = ::open(file.c_str(), O_RDONLY);
  ChildResult result = runWithInput(dir, fd);
  ::close(fd);
  fs::remove(file);
  return result;
}

std::string smallPicture() {
  const auto bytes =
      testbmp::encode({{{255, 0, 0, 0}, {0, 0, 255, 9}}, {{1, 2, 3, 0}, {4, 5, 6, 0}}}, 32);
  return std::string(bytes.begin(), bytes.end());
}

// A session of two conversions after a typo, and the script each of them
// writes: the picture's own, as built the plain way.
const std::string kSession = "missing\npic\nart\npic.bmp\nart2\n";

std::string smallPictureScript() {
  return referenceScript({{{255, 0, 0, 0}, {0, 0, 255, 9}}, {{1, 2, 3, 0}, {4, 5, 6, 0}}});
}

TEST(EndOfInput, TheWholeSessionWritesBothScripts) {
  TempDir dir;
  writeWholeFile(dir / "pic.bmp", smallPicture());
  ASSERT_TRUE(runWithAnswers(dir.path(), kSession).exitedWith(0));
  EXPECT_EQ(readWholeFile(dir / "art.cfg"), smallPictureScript());
  EXPECT_EQ(readWholeFile(dir / "art2.cfg"), smallPictureScript());
}

// The input ends after every byte of the session in turn, one case per
// length so that the cases run side by side. The program ends with status 0
// each time, and any script it wrote is complete.
class EndOfInputAfter : public ::testing::TestWithParam<std::size_t> {};

TEST_P(EndOfInputAfter, BytesLeavesOnlyWholeScripts) {
  TempDir dir;
  writeWholeFile(dir / "pic.bmp", smallPicture());
  const ChildResult result = runWithAnswers(dir.path(), kSession.substr(0, GetParam()));
  EXPECT_TRUE(result.exitedWith(0)) << "raw status " << result.rawStatus;
  for (const std::string& name : dir.entries()) {
    if (name == "pic.bmp") continue;
    EXPECT_EQ(fs::path(name).extension(), ".cfg") << name;
    EXPECT_EQ(readWholeFile(dir / name), smallPictureScript()) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLength, EndOfInputAfter,
                         ::testing::Range<std::size_t>(0, kSession.size() + 1));

struct InputKind {
  std::string name;
  std::function<int(const TempDir&)> open;  // the descriptor to give, or -1 for none
};

void PrintTo(const InputKind& k, std::ostream* os) { *os << k.name; }

class StandardInput : public ::testing::TestWithParam<InputKind> {};

TEST_P(StandardInput, EndsAtTheFirstPromptWithStatusZero) {
  TempDir dir;
  writeWholeFile(dir / "pic.bmp", smallPicture());
  const int fd = GetParam().open(dir);
  const ChildResult result = runWithInput(dir.path(), fd);
  if (fd >= 0) ::close(fd);
  EXPECT_TRUE(result.exitedWith(0)) << "raw status " << result.rawStatus;
  ASSERT_GE(result.output.size(), kFirstPrompt.size());
  EXPECT_EQ(result.output.substr(result.output.size() - kFirstPrompt.size()), kFirstPrompt);
  for (const std::string& name : dir.entries()) {
    EXPECT_TRUE(name == "pic.bmp" || name == "empty" || name == "folder") << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, StandardInput,
    ::testing::Values(InputKind{"Closed", [](const TempDir&) { return -1; }},
                      InputKind{"EmptyFile",
                                [](const TempDir& d) {
                                  writeWholeFile(d / "empty", "");
                                  return ::open((d / "empty").c_str(), O_RDONLY);
                                }},
                      InputKind{"NullDevice",
                                [](const TempDir&) { return ::open("/dev/null", O_RDONLY); }},
                      InputKind{"Folder",
                                [](const TempDir& d) {
                                  fs::create_directory(d / "folder");
                                  return ::open((d / "folder").c_str(), O_RDONLY | O_DIRECTORY);
                                }},
                      InputKind{"PipeClosedAtOnce",
                                [](const TempDir&) {
                                  int fds[2];
                                  if (::pipe(fds) != 0) return -1;
                                  ::close(fds[1]);
                                  return fds[0];
                                }}),
    [](const auto& tp) { return tp.param.name; });

}  // namespace

}  // namespace pixelvane
