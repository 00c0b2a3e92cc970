// The command line when its standard output fails: on a full device and on
// a pipe whose reader has gone it says "pixelvane: write error: <reason>" on
// standard error and ends with status 1, keeps every script it finished and
// leaves no temporary file. A pipe nobody reads stops the batch; the
// dialogue still ends on SIGPIPE as before.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "child_process.h"
#include "temp_dir.h"

namespace pixelvane {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// No run here takes more than a few seconds; a hung one is killed.
constexpr auto kRunLimit = 120s;

std::string writeError(int error) {
  return "pixelvane: write error: " + std::string(std::strerror(error)) + "\n";
}

bool exitedWith(const BoundedChild& run, int code) {
  return run.inTime && WIFEXITED(run.rawStatus) && WEXITSTATUS(run.rawStatus) == code;
}

std::size_t temporaryFiles(const fs::path& dir) {
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().find(".tmp") != std::string::npos) ++count;
  }
  return count;
}

// A pipe whose ends the program does not inherit beyond the one it is given.
struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) == 0) {
      read = fds[0];
      write = fds[1];
    }
  }
  ~Pipe() {
    closeRead();
    closeWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  void closeRead() {
    if (read >= 0) ::close(read);
    read = -1;
  }
  void closeWrite() {
    if (write >= 0) ::close(write);
    write = -1;
  }
};

// Runs the program with standard output on `out` and returns what it said
// on standard error.
BoundedChild runWithOutput(const fs::path& dir, const std::vector<std::string>& arguments,
                           int out) {
  Pipe err;
  const pid_t pid = startProgramWith(dir, arguments, out, err.write);
  err.closeWrite();
  return finishWithin(pid, err.read, kRunLimit);
}

// The pictures of a batch: two small ones that are done at once, then big
// ones that take a while each (1024 x 1024: some 14 MiB of script).
std::vector<std::string> fillBatch(const fs::path& dir) {
  std::vector<std::string> names;
  for (std::uint8_t n = 0; n < 2; ++n) {
    names.push_back("small" + std::to_string(n) + ".bmp");
    testbmp::writeFile(dir / names.back(), testbmp::encode({{{n, 2, 3, 0}, {4, 5, 6, 7}}}, 32));
  }
  const std::vector<std::uint8_t> big = testbmp::patternSquare(1024);
  for (int n = 0; n < 3; ++n) {
    names.push_back("big" + std::to_string(n) + ".bmp");
    testbmp::writeFile(dir / names.back(), big);
  }
  return names;
}

std::string scriptOf(const std::string& picture) {
  return fs::path(picture).replace_extension(".cfg").string();
}

// Every script a whole run writes, converted with its output read.
void writeReference(const fs::path& dir, const std::vector<std::string>& arguments) {
  Pipe out;
  const pid_t pid = startProgramWith(dir, arguments, out.write, out.write);
  out.closeWrite();
  const BoundedChild run = finishWithin(pid, out.read, kRunLimit);
  ASSERT_TRUE(exitedWith(run, 0)) << run.rawStatus << "\n" << run.output;
}

struct FullDeviceCase {
  const char* name;
  std::vector<std::string> arguments;
};

void PrintTo(const FullDeviceCase& test, std::ostream* out) { *out << test.name; }

class FullDevice : public ::testing::TestWithParam<FullDeviceCase> {};

// Every line the run has for standard output is lost on /dev/full: the run
// says so once, ends with 1 and still writes every script.
TEST_P(FullDevice, ReportsTheWriteErrorAndKeepsEveryScript) {
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) GTEST_SKIP() << "no /dev/full here";
  TempDir reference;
  TempDir dir;
  const std::vector<std::string> names = fillBatch(dir.path());
  const std::vector<std::string>& arguments = GetParam().arguments;
  const bool converts = arguments.front() == "-j";
  if (converts) {
    fillBatch(reference.path());
    writeReference(reference.path(), arguments);
  }

  const BoundedChild run = runWithOutput(dir.path(), arguments, full);
  ::close(full);

  EXPECT_TRUE(exitedWith(run, 1)) << "raw status " << run.rawStatus << ", in time " << run.inTime;
  EXPECT_EQ(run.output, writeError(ENOSPC));
  EXPECT_EQ(temporaryFiles(dir.path()), 0U);
  for (std::size_t n = 2; n < arguments.size(); ++n) {
    const std::string script = scriptOf(arguments[n]);
    ASSERT_TRUE(fs::exists(dir / script)) << script;
    EXPECT_EQ(readWholeFile(dir / script), readWholeFile(reference / script)) << script;
  }
  if (!converts) {
    EXPECT_EQ(dir.entries().size(), names.size());  // no script at all
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FullDevice,
    ::testing::Values(FullDeviceCase{"Help", {"--help"}}, FullDeviceCase{"Version", {"--version"}},
                      FullDeviceCase{"TwoPictures", {"-j", "1", "small0.bmp", "big0.bmp"}}),
    [](const auto& tp) { return std::string(tp.param.name); });

enum class ReaderCloses { beforeTheRun, afterTheFirstLine };

void PrintTo(ReaderCloses when, std::ostream* out) {
  *out << (when == ReaderCloses::beforeTheRun ? "before the run" : "after the first line");
}

class ClosedPipe : public ::testing::TestWithParam<ReaderCloses> {};

// The batch converts one picture at a time. Once a line meets the closed
// pipe no picture is started; the one being converted then is finished.
TEST_P(ClosedPipe, EndsTheBatchCleanly) {
  TempDir reference;
  TempDir dir;
  const std::vector<std::string> names = fillBatch(dir.path());
  fillBatch(reference.path());
  std::vector<std::string> arguments = {"-j", "1"};
  arguments.insert(arguments.end(), names.begin(), names.end());
  writeReference(reference.path(), arguments);

  Pipe out;
  Pipe err;
  if (GetParam() == ReaderCloses::beforeTheRun) out.closeRead();
  const pid_t pid = startProgramWith(dir.path(), arguments, out.write, err.write);
  out.closeWrite();
  err.closeWrite();
  std::string firstLine;
  if (out.read >= 0) {
    char c = 0;
    while (firstLine.find('\n') == std::string::npos && ::read(out.read, &c, 1) == 1) {
      firstLine += c;
    }
    out.closeRead();
  }
  const BoundedChild run = finishWithin(pid, err.read, kRunLimit);

  EXPECT_TRUE(exitedWith(run, 1)) << "raw status " << run.rawStatus << ", in time " << run.inTime;
  EXPECT_EQ(run.output, writeError(EPIPE));
  EXPECT_EQ(temporaryFiles(dir.path()), 0U);
  if (GetParam() == ReaderCloses::afterTheFirstLine) {
    EXPECT_TRUE(firstLine.starts_with("small0.bmp -> small0.cfg: ")) << firstLine;
  }
  // The first script is done before any line is written; the last picture
  // would need the batch to go on past a whole big conversion after it.
  EXPECT_TRUE(fs::exists(dir / "small0.cfg"));
  EXPECT_FALSE(fs::exists(dir / scriptOf(names.back())));
  for (const std::string& name : names) {
    const std::string script = scriptOf(name);
    if (fs::exists(dir / script)) {
      EXPECT_EQ(readWholeFile(dir / script), readWholeFile(reference / script)) << script;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Readers, ClosedPipe,
                         ::testing::Values(ReaderCloses::beforeTheRun,
                                           ReaderCloses::afterTheFirstLine),
                         [](const auto& tp) {
                           return tp.param == ReaderCloses::beforeTheRun ? "BeforeTheRun"
                                                                         : "AfterTheFirstLine";
                         });

// Standard error on a closed pipe has nowhere to report its own failure:
// the run goes on and ends with its ordinary status, not with SIGPIPE.
TEST(ClosedStandardError, IsNotReportedAndDoesNotStopTheRun) {
  TempDir dir;
  fillBatch(dir.path());
  struct Case {
    std::vector<std::string> arguments;
    int status;
  };
  const std::vector<Case> cases = {
      {{"-j", "1", "missing.bmp", "small1.bmp"}, 1},  // a failure line to standard error
      {{"--bad-option"}, 2},                          // the usage error
  };
  for (const Case& test : cases) {
    Pipe out;
    Pipe err;
    err.closeRead();
    const pid_t pid = startProgramWith(dir.path(), test.arguments, out.write, err.write);
    out.closeWrite();
    err.closeWrite();
    const BoundedChild run = finishWithin(pid, out.read, kRunLimit);
    EXPECT_TRUE(exitedWith(run, test.status))
        << test.arguments.front() << ": raw status " << run.rawStatus;
    if (test.status == 1) {
      EXPECT_TRUE(run.output.starts_with("small1.bmp -> small1.cfg: ")) << run.output;
      EXPECT_TRUE(fs::exists(dir / "small1.cfg"));
    }
  }
  EXPECT_EQ(temporaryFiles(dir.path()), 0U);
}

// The dialogue is as it always was: a closed pipe on its output ends it
// with SIGPIPE, after the cleanup an interrupt gets.
TEST(ClosedPipeInTheDialogue, StillEndsWithSigpipe) {
  TempDir dir;
  Pipe out;
  out.closeRead();
  const pid_t pid = startProgramWith(dir.path(), {}, out.write, out.write);
  out.closeWrite();
  const BoundedChild run = finishWithin(pid, -1, kRunLimit);
  ASSERT_TRUE(run.inTime);
  EXPECT_TRUE(WIFSIGNALED(run.rawStatus) && WTERMSIG(run.rawStatus) == SIGPIPE)
      << "raw status " << run.rawStatus;
  EXPECT_TRUE(dir.entries().empty());
}

}  // namespace

}  // namespace pixelvane
