// The command line when its standard output fails: on a full device it says
// "pixelvane: write error: <reason>" on standard error, on a pipe whose
// reader has gone it says nothing; either way it ends with status 1, keeps
// every script it finished and leaves no temporary file. A pipe nobody reads stops the batch; the
// dialogue still ends on SIGPIPE as before.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "program_run.h"
#include "temp_dir.h"

namespace pixelvane {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string writeError(int error) {
  return "pixelvane: write error: " + std::string(std::strerror(error)) + "\n";
}

std::size_t temporaryFiles(const fs::path& dir) {
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().find(".tmp") != std::string::npos) ++count;
  }
  return count;
}

ProgramSetup setupFor(const fs::path& dir, const std::vector<std::string>& arguments) {
  ProgramSetup setup;
  setup.dir = dir;
  setup.arguments = arguments;
  return setup;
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
  ProgramSetup setup = setupFor(dir, arguments);
  setup.output = Output::Together;
  const ProgramRun run = runProgram(setup);
  ASSERT_TRUE(run.exitedWith(0)) << run.ending() << "\n" << run.out;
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

  ProgramSetup setup = setupFor(dir.path(), arguments);
  setup.output = Output::Descriptor;
  setup.outputDescriptor = full;
  const ProgramRun run = runProgram(setup);
  ::close(full);

  EXPECT_TRUE(run.exitedWith(1)) << run.ending();
  EXPECT_EQ(run.err, writeError(ENOSPC));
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

// Standard error without the lines that only inform ("pixelvane: NAME: note: ...").
std::string withoutNotes(const std::string& err) {
  std::string kept;
  std::size_t start = 0;
  while (start < err.size()) {
    const std::size_t end = std::min(err.find('\n', start), err.size() - 1) + 1;
    const std::string line = err.substr(start, end - start);
    if (line.find(": note: ") == std::string::npos) kept += line;
    start = end;
  }
  return kept;
}

enum class ReaderCloses { BeforeTheRun, AfterTheFirstLine };

void PrintTo(ReaderCloses when, std::ostream* out) {
  *out << (when == ReaderCloses::BeforeTheRun ? "before the run" : "after the first line");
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

  ProgramSetup setup = setupFor(dir.path(), arguments);
  if (GetParam() == ReaderCloses::BeforeTheRun) setup.readerGone = ReaderGone::Output;
  RunningProgram program(setup);
  std::string firstLine;
  if (GetParam() == ReaderCloses::AfterTheFirstLine) {
    for (bool open = true; open && program.out().find('\n') == std::string::npos;) {
      open = program.read(1s);
    }
    firstLine = program.out().substr(0, program.out().find('\n') + 1);
    program.closeOutput();
  }
  const ProgramRun run = program.finish();

  EXPECT_TRUE(run.exitedWith(1)) << run.ending();
  // The reader has gone as `head` goes: no fault to report. A big picture
  // converted before the reader went may still get its drawing-time note.
  EXPECT_EQ(withoutNotes(run.err), "");
  EXPECT_EQ(temporaryFiles(dir.path()), 0U);
  if (GetParam() == ReaderCloses::AfterTheFirstLine) {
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
                         ::testing::Values(ReaderCloses::BeforeTheRun,
                                           ReaderCloses::AfterTheFirstLine),
                         [](const auto& tp) {
                           return tp.param == ReaderCloses::BeforeTheRun ? "BeforeTheRun"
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
    ProgramSetup setup = setupFor(dir.path(), test.arguments);
    setup.readerGone = ReaderGone::Error;
    const ProgramRun run = runProgram(setup);
    EXPECT_TRUE(run.exitedWith(test.status)) << test.arguments.front() << ": " << run.ending();
    if (test.status == 1) {
      EXPECT_TRUE(run.out.starts_with("small1.bmp -> small1.cfg: ")) << run.out;
      EXPECT_TRUE(fs::exists(dir / "small1.cfg"));
    }
  }
  EXPECT_EQ(temporaryFiles(dir.path()), 0U);
}

// The dialogue is as it always was: a closed pipe on its output ends it
// with SIGPIPE, after the cleanup an interrupt gets.
TEST(ClosedPipeInTheDialogue, StillEndsWithSigpipe) {
  TempDir dir;
  ProgramSetup setup = setupFor(dir.path(), {});
  setup.output = Output::Together;
  setup.readerGone = ReaderGone::Output;
  const ProgramRun run = runProgram(setup);
  EXPECT_TRUE(run.killedBy(SIGPIPE)) << run.ending();
  EXPECT_TRUE(dir.entries().empty());
}

}  // namespace

}  // namespace pixelvane
