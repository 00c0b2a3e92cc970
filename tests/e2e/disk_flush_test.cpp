// The real program under strace: the script is flushed to the disk before
// it moves over the old one (a first flush starting while the pass still
// writes it), and the folder is flushed after the move, so that the new name
// is on the disk too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bmp_builder.h"
#include "program_run.h"
#include "temp_dir.h"

namespace pixelvane {

namespace {

namespace fs = std::filesystem;

// A picture whose script is well over 32 MiB (some 55 MiB).
void writeBigPicture(const fs::path& path) {
  testbmp::writeFile(path, testbmp::patternSquare(2048));
}

// One system call as strace writes it: `name(arguments) = result`.
struct Call {
  std::string name;
  std::string arguments;
  std::string result;
  // The line of the trace on which the call ended: later than the one it is
  // listed at when another thread's call came in between.
  std::size_t endedAt = 0;
};

// A line of the trace without the number of the thread that made the call,
// which is put in `thread`.
std::string withoutThread(std::string line, std::string& thread) {
  // strace -f starts each line with the thread id, padded with spaces to at
  // least five columns: drop the id and every blank after it.
  const std::size_t digits = line.find_first_not_of("0123456789");
  thread.clear();
  if (digits != std::string::npos && digits > 0 && line[digits] == ' ') {
    thread = line.substr(0, digits);
    line.erase(0, line.find_first_not_of(' ', digits));
  }
  return line;
}

Call parsed(const std::string& line) {
  const std::size_t open = line.find('(');
  const std::size_t equals = line.rfind(" = ");
  const std::size_t close = line.rfind(')', equals);
  if (open == std::string::npos || equals == std::string::npos || close == std::string::npos ||
      close < open) {
    return {line, "", "", 0};
  }
  const std::size_t end = line.find(' ', equals + 3);
  return {line.substr(0, open), line.substr(open + 1, close - open - 1),
          line.substr(equals + 3, end == std::string::npos ? end : end - equals - 3), 0};
}

// The calls of a whole trace, in the order they began. A call that another
// thread's call interrupted is written as `name(arguments <unfinished ...>`
// and, later, `<... name resumed>rest`: the two are made one.
std::vector<Call> parsedTrace(const std::vector<std::string>& lines) {
  constexpr std::string_view kUnfinished = " <unfinished ...>";
  std::vector<Call> calls;
  std::map<std::string, std::pair<std::size_t, std::string>> pending;  // by thread
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string thread;
    const std::string line = withoutThread(lines[i], thread);
    if (line.ends_with(kUnfinished)) {
      pending[thread] = {calls.size(), line.substr(0, line.size() - kUnfinished.size())};
      calls.push_back({"", "", "", i});  // filled in when it ends
      continue;
    }
    const std::size_t resumed = line.find(" resumed>");
    const auto begun = pending.find(thread);
    if (line.starts_with("<... ") && resumed != std::string::npos && begun != pending.end()) {
      Call call = parsed(begun->second.second + line.substr(resumed + 9));
      call.endedAt = i;
      calls[begun->second.first] = call;
      pending.erase(begun);
      continue;
    }
    Call call = parsed(line);
    call.endedAt = i;
    calls.push_back(call);
  }
  return calls;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The system calls that make a file durable, in order; empty when strace
// cannot be run at all. `log` gets the whole trace, for failure messages.
std::vector<Call> tracedRun(const fs::path& dir, const std::string& answers, std::string& log) {
  ProgramSetup setup;
  setup.dir = dir;
  setup.input = answers;
  setup.wrapper = {"strace",
                   "-qq",
                   "-f",
                   "-o",
                   "trace.txt",
                   "-e",
                   "trace=openat,open,write,fsync,fdatasync,rename,renameat,renameat2,fchmod",
                   "-s",
                   "0"};
  // LeakSanitizer cannot work under a tracer; the other tests look for
  // leaks.
  const char* asan = std::getenv("ASAN_OPTIONS");
  setup.environment = {
      {"ASAN_OPTIONS", std::string(asan == nullptr ? "" : asan) + ":detect_leaks=0"}};
  const ProgramRun result = runProgram(setup);
  if (result.exitedWith(127)) return {};
  EXPECT_TRUE(result.exitedWith(0)) << "strace: " << result.ending() << "\n" << result.err;
  std::vector<std::string> lines;
  std::ifstream trace(dir / "trace.txt");
  for (std::string line; std::getline(trace, line);) {
    log += line + "\n";
    lines.push_back(line);
  }
  fs::remove(dir / "trace.txt");
  return parsedTrace(lines);
}

// The index of the first call from `from` on for which `matches` holds, or
// the number of calls when there is none.
template <typename Matches>
std::size_t find(const std::vector<Call>& calls, std::size_t from, Matches matches) {
  for (std::size_t i = from; i < calls.size(); ++i) {
    if (matches(calls[i])) return i;
  }
  return calls.size();
}

bool isOpen(const Call& call) { return call.name == "openat" || call.name == "open"; }

struct FlushCase {
  const char* name;
  std::string typedName;  // the answer to the second question
  std::string folder;     // the folder that holds the script, as opened
  friend std::ostream& operator<<(std::ostream& out, const FlushCase& c) { return out << c.name; }
};

class DiskFlush : public testing::TestWithParam<FlushCase> {};

TEST_P(DiskFlush, TheScriptThenTheRenameThenTheFolder) {
  if (PIXELVANE_FLUSHES_TO_DISK == 0) GTEST_SKIP() << "built without the flush to the disk";
  const FlushCase& c = GetParam();
  TempDir dir;
  writeBigPicture(dir / "pic.bmp");
  fs::create_directory(dir / "out");
  std::string log;
  const std::vector<Call> calls = tracedRun(dir.path(), "pic\n" + c.typedName + "\n", log);
  if (calls.empty()) GTEST_SKIP() << "strace is not installed";
  const auto fsyncOf = [](const std::string& fd) {
    return [fd](const Call& call) {
      return call.name == "fsync" && call.arguments == fd && call.result == "0";
    };
  };

  const std::size_t created = find(calls, 0, [](const Call& call) {
    return isOpen(call) && contains(call.arguments, ".cfg.tmp") &&
           contains(call.arguments, "O_CREAT") && call.result != "-1";
  });
  ASSERT_LT(created, calls.size()) << log;
  const std::string file = calls[created].result;
  // A flush of what has been written so far, on a thread of its own, that
  // starts while the script is still being written ...
  const auto flushOfFile = [&file](const Call& call) {
    return (call.name == "fdatasync" || call.name == "fsync") && call.arguments == file &&
           call.result == "0";
  };
  const auto writesFile = [&file](const Call& call) {
    return call.name == "write" && call.arguments.starts_with(file + ", ");
  };
  const std::size_t early = find(calls, created, flushOfFile);
  ASSERT_LT(early, calls.size()) << log;
  EXPECT_LT(find(calls, early + 1, writesFile), calls.size())
      << "no part of the script was written after the first flush\n"
      << log;
  // ... then the final one once all of it is written, and the move only once
  // every flush of the script has ended.
  const std::size_t flushed = find(calls, early + 1, fsyncOf(file));
  ASSERT_LT(flushed, calls.size()) << log;
  const std::size_t renamed = find(calls, flushed, [](const Call& call) {
    return call.name.starts_with("rename") && contains(call.arguments, ".cfg.tmp") &&
           call.result == "0";
  });
  ASSERT_LT(renamed, calls.size()) << log;
  EXPECT_EQ(find(calls, flushed, writesFile), calls.size()) << log;
  for (std::size_t i = created; i < renamed; ++i) {
    if (flushOfFile(calls[i])) {
      EXPECT_LT(calls[i].endedAt, calls[renamed].endedAt) << "flush " << i << "\n" << log;
    }
  }
  const std::string folderName = "\"" + c.folder + "\"";
  const std::size_t opened = find(calls, renamed, [&folderName](const Call& call) {
    return isOpen(call) && contains(call.arguments, folderName) &&
           contains(call.arguments, "O_DIRECTORY") && call.result != "-1";
  });
  ASSERT_LT(opened, calls.size()) << log;
  EXPECT_LT(find(calls, opened, fsyncOf(calls[opened].result)), calls.size()) << log;
  EXPECT_FALSE(readWholeFile(dir / (c.typedName + ".cfg")).empty());
}

INSTANTIATE_TEST_SUITE_P(Folders, DiskFlush,
                         testing::Values(FlushCase{"Current", "art", "."},
                                         FlushCase{"Below", "out/art", "out"}),
                         [](const testing::TestParamInfo<FlushCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace

}  // namespace pixelvane
