// The real program under a row of address-space limits, from just above what
// it needs to start up to enough for the whole conversion: at every one of
// them it ends by itself, leaves no temporary file, keeps the earlier script
// or writes the whole new one, and says why when it wrote none.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "address_sanitizer.h"
#include "bmp_builder.h"
#include "program_run.h"
#include "temp_dir.h"

namespace pixelvane {

namespace {

namespace fs = std::filesystem;

const std::string kOldScript = "// an earlier script\n";
constexpr std::uint64_t kKiB = 1024;
constexpr std::uint64_t kMiB = 1024 * kKiB;

ProgramSetup limitedTo(std::uint64_t bytes, const fs::path& dir) {
  ProgramSetup setup;
  setup.dir = dir;
  setup.wrapper = {"prlimit", "--as=" + std::to_string(bytes)};
  return setup;
}

// Whether the system's loader could start the program: where it cannot map
// the program's libraries or their thread data, it ends the process with
// status 127 before any of the program's code runs.
bool loaded(const ProgramRun& run) { return !run.exitedWith(127); }

// The smallest address space, to 8 KiB, in which the loader starts
// `pixelvane --version`. Just above it the C++ runtime may not have had the
// memory it keeps for exceptions, where the program must still end by
// itself, with its reason.
std::uint64_t startUpFloor(const fs::path& dir) {
  std::uint64_t low = 1 * kMiB;     // fails
  std::uint64_t high = 256 * kMiB;  // runs
  while (high - low > 8 * kKiB) {
    const std::uint64_t middle = low + (high - low) / 2;
    ProgramSetup setup = limitedTo(middle, dir);
    setup.arguments = {"--version"};
    (loaded(runProgram(setup)) ? high : low) = middle;
  }
  return high;
}

// Limits from the start-up floor up to where the picture converts with room
// to spare: 8 KiB apart over the first 512 KiB, where the program's start-up
// meets the limit, then in steps finer than the script writer's buffer.
std::vector<std::uint64_t> rowOfLimits(const fs::path& dir) {
  const std::uint64_t floor = startUpFloor(dir);
  std::vector<std::uint64_t> row;
  for (std::uint64_t limit = floor; limit <= floor + 12 * kMiB;
       limit += limit < floor + 512 * kKiB ? 8 * kKiB : 128 * kKiB) {
    row.push_back(limit);
  }
  return row;
}

class MemoryLimit : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kUnderAddressSanitizer) {
      GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space for its shadow "
                      "memory, so an address-space limit cannot be applied; the plain build "
                      "runs this";
    }
    // 512 x 512 pixels: a picture of 1 MiB, as large as the writer's buffer.
    testbmp::writeFile(dir_ / "pic.bmp", testbmp::patternSquare(512));
  }

  // The script of an unlimited run, named `script`.
  std::string fullScript(const std::vector<std::string>& arguments, const std::string& input,
                         const std::string& script) {
    TempDir elsewhere;
    fs::copy_file(dir_ / "pic.bmp", elsewhere / "pic.bmp");
    ProgramSetup setup;
    setup.dir = elsewhere.path();
    setup.arguments = arguments;
    setup.input = input;
    const ProgramRun run = runProgram(setup);
    EXPECT_TRUE(run.exitedWith(0)) << run.ending() << "\n" << run.out << run.err;
    return readWholeFile(elsewhere / script);
  }

  TempDir dir_;
};

TEST_F(MemoryLimit, TheDialogueGoesOnOrEndsWithAReasonAndLosesNoFile) {
  const std::string answers = "pic\nart\n";
  const std::string expected = fullScript({}, answers, "art.cfg");
  ASSERT_GT(expected.size(), std::size_t{1} << 20);
  bool sawWriteFailure = false;
  bool sawConversion = false;
  for (const std::uint64_t limit : rowOfLimits(dir_.path())) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    writeWholeFile(dir_ / "art.cfg", kOldScript);
    ProgramSetup setup = limitedTo(limit, dir_.path());
    setup.input = answers;
    const ProgramRun run = runProgram(setup);

    EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"art.cfg", "pic.bmp"}));
    const std::string script = readWholeFile(dir_ / "art.cfg");
    if (run.exitedWith(1)) {
      // Stopped before the dialogue could start.
      EXPECT_EQ(run.err, "pixelvane: not enough memory\n");
      EXPECT_EQ(script, kOldScript);
      continue;
    }
    ASSERT_TRUE(run.exitedWith(0)) << run.ending() << "\n" << run.err;
    EXPECT_EQ(run.err, "");
    if (script == expected) {
      sawConversion = true;
      EXPECT_NE(run.out.find("Writing data to file:\tDone!\n"), std::string::npos) << run.out;
      continue;
    }
    EXPECT_EQ(script, kOldScript) << "a script neither old nor whole";
    const bool loadFailed = run.out.find("Failed to load image!\n\n") != std::string::npos;
    const bool writeFailed =
        run.out.find("Failed to write file!\n\n\"art.cfg\": not enough memory\n") !=
        std::string::npos;
    EXPECT_TRUE(loadFailed || writeFailed) << run.out;
    sawWriteFailure = sawWriteFailure || writeFailed;
    // After the failure, the next question, which meets the end of the input.
    EXPECT_EQ(run.out.substr(run.out.size() - 53),
              "Gimmie a file to convert: (Ideally in this same dir)\n");
  }
  EXPECT_TRUE(sawWriteFailure) << "no limit of the row reached the script's writing";
  EXPECT_TRUE(sawConversion) << "no limit of the row was enough for the conversion";
}

TEST_F(MemoryLimit, TheCommandLineSaysWhyAndLosesNoFile) {
  const std::string expected = fullScript({"pic.bmp"}, "", "pic.cfg");
  bool sawRefusal = false;
  bool sawConversion = false;
  for (const std::uint64_t limit : rowOfLimits(dir_.path())) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    writeWholeFile(dir_ / "pic.cfg", kOldScript);
    ProgramSetup setup = limitedTo(limit, dir_.path());
    setup.arguments = {"pic.bmp"};
    const ProgramRun run = runProgram(setup);

    EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"pic.bmp", "pic.cfg"}));
    const std::string script = readWholeFile(dir_ / "pic.cfg");
    if (run.exitedWith(0)) {
      sawConversion = true;
      EXPECT_EQ(script, expected);
      continue;
    }
    ASSERT_TRUE(run.exitedWith(1)) << run.ending() << "\n" << run.err;
    EXPECT_EQ(script, kOldScript);
    const bool refused = run.err.find("pixelvane: pic.bmp: not converted: ") == 0 &&
                         run.err.find("not enough memory") != std::string::npos;
    EXPECT_TRUE(refused || run.err == "pixelvane: not enough memory\n") << run.err;
    sawRefusal = sawRefusal || refused;
  }
  EXPECT_TRUE(sawRefusal) << "no limit of the row reached the picture's conversion";
  EXPECT_TRUE(sawConversion) << "no limit of the row was enough for the conversion";
}

}  // namespace

}  // namespace pixelvane
