// The real program under strace: the script is flushed to the disk before
// it moves over the old one (its write-back started while the pass still
// runs, on Linux), and the folder is flushed after the move, so that the new
// name is on the disk too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "child_process.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A picture whose script is well over 32 MiB (some 55 MiB).
void writeBigPicture(const fs::path& path) {
  constexpr std::size_t side = 2048;
  std::vector<std::vector<testbmp::Rgba>> rows(side, std::vector<testbmp::Rgba>(side));
  for (std::size_t y = 0; y < side; ++y) {
    for (std::size_t x = 0; x < side; ++x) {
      rows[y][x] = {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                    static_cast<std::uint8_t>(x ^ y), 0};
    }
  }
  testbmp::writeFile(path, testbmp::encode(rows, 24));
}

// The system calls that make a file durable, as strace writes them, one a
// line; empty when strace cannot be run at all.
std::vector<std::string> tracedRun(const fs::path& dir, const std::string& answers) {
  writeWholeFile(dir / "answers.txt", answers);
  const ChildResult result = runInChild([&dir](int outFd) {
    const int in = ::open((dir / "answers.txt").c_str(), O_RDONLY);
    const int out = ::open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0 || ::dup2(in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
        ::dup2(outFd, STDERR_FILENO) < 0 || ::chdir(dir.c_str()) != 0) {
      return 126;
    }
    ::execlp("strace", "strace", "-qq", "-o", "trace.txt", "-e",
             "trace=openat,open,fsync,fdatasync,sync_file_range,rename,renameat,renameat2,fchmod",
             PIXELVANE_PROGRAM, static_cast<char*>(nullptr));
    return 127;
  });
  fs::remove(dir / "answers.txt");
  if (result.exitedWith(127)) return {};
  EXPECT_TRUE(result.exitedWith(0)) << "strace: " << result.output;
  std::vector<std::string> calls;
  std::ifstream trace(dir / "trace.txt");
  for (std::string line; std::getline(trace, line);) calls.push_back(line);
  fs::remove(dir / "trace.txt");
  return calls;
}

// The index of the first call from `from` on that matches `pattern`, or the
// number of calls when none does.
std::size_t find(const std::vector<std::string>& calls, const std::string& pattern,
                 std::size_t from = 0) {
  const std::regex re(pattern);
  for (std::size_t i = from; i < calls.size(); ++i) {
    if (std::regex_search(calls[i], re)) return i;
  }
  return calls.size();
}

std::string numberAfter(const std::string& call, const std::string& prefix) {
  std::smatch match;
  const std::regex re(prefix + "([0-9]+)");
  return std::regex_search(call, match, re) ? match[1].str() : "?";
}

struct FlushCase {
  const char* name;
  std::string typedName;  // the answer to the second question
  std::string folder;     // the folder that holds the script, as opened
  friend std::ostream& operator<<(std::ostream& out, const FlushCase& c) { return out << c.name; }
};

class DiskFlush : public testing::TestWithParam<FlushCase> {};

TEST_P(DiskFlush, TheScriptThenTheRenameThenTheFolder) {
#if !PIXELVANE_FLUSHES_TO_DISK
  GTEST_SKIP() << "built without the flush to the disk";
#endif
  const FlushCase& c = GetParam();
  TempDir dir;
  writeBigPicture(dir / "pic.bmp");
  fs::create_directory(dir / "out");
  const std::vector<std::string> calls = tracedRun(dir.path(), "pic\n" + c.typedName + "\n");
  if (calls.empty()) GTEST_SKIP() << "strace is not installed";
  std::string all;
  for (const auto& call : calls) all += call + "\n";

  const std::size_t created = find(calls, "\\.cfg\\.tmp[0-9]+-0\".*O_CREAT.* += [0-9]+$");
  ASSERT_LT(created, calls.size()) << all;
  const std::string file = numberAfter(calls[created], "= ");
#ifdef __linux__
  // The write-back of the first 32 MiB starts while the rest is still to come.
  const std::size_t started =
      find(calls, "^sync_file_range\\(" + file + ", 0, [0-9]+, SYNC_FILE_RANGE_WRITE\\) += 0$",
           created);
  ASSERT_LT(started, calls.size()) << all;
  const auto length = std::stoull(numberAfter(calls[started], ", 0, "));
  EXPECT_GE(length, 32u << 20);
  EXPECT_LT(length, fs::file_size(dir / (c.typedName + ".cfg")));
#endif
  const std::size_t flushed = find(calls, "^fsync\\(" + file + "\\) += 0", created);
  ASSERT_LT(flushed, calls.size()) << all;
#ifdef __linux__
  EXPECT_LT(started, flushed) << all;
#endif
  const std::size_t renamed = find(calls, "^rename.*\\.cfg\\.tmp[0-9]+-0\".* += 0$", flushed);
  ASSERT_LT(renamed, calls.size()) << all;
  const std::size_t opened =
      find(calls, "^open.*\"" + c.folder + "\", O_RDONLY.*O_DIRECTORY.* += [0-9]+$", renamed);
  ASSERT_LT(opened, calls.size()) << all;
  const std::string folder = numberAfter(calls[opened], "= ");
  EXPECT_LT(find(calls, "^fsync\\(" + folder + "\\) += 0", opened), calls.size()) << all;
  EXPECT_FALSE(readWholeFile(dir / (c.typedName + ".cfg")).empty());
}

INSTANTIATE_TEST_SUITE_P(Folders, DiskFlush,
                         testing::Values(FlushCase{"Current", "art", "."},
                                         FlushCase{"Below", "out/art", "out"}),
                         [](const testing::TestParamInfo<FlushCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
