// Pictures on pipes, named on the command line as a user names them: the
// /dev/fd/63 of a shell's <(...) and a named pipe are read as streams, as
// "-" is, their scripts are the same as a file's, and the look at the
// headers before the run uses up none of their bytes. POSIX only.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bmp_builder.h"
#include "program_run.h"
#include "temp_dir.h"

namespace pixelvane {

namespace {

namespace fs = std::filesystem;

// The script the program writes for `picture` as a file.
std::string scriptOfFile(const std::vector<std::uint8_t>& picture) {
  TempDir dir;
  testbmp::writeFile(dir / "file.bmp", picture);
  const ProgramRun run = runProgramWith(dir.path(), {"file.bmp"});
  EXPECT_TRUE(run.exitedWith(0)) << run.err;
  return readWholeFile(dir / "file.cfg");
}

// A 2 x 1 picture, shorter than the look's share, and one of 64 x 64 (16 KiB)
// whose bytes run on past it.
std::vector<std::vector<std::uint8_t>> pictures() {
  return {testbmp::encode({{{255, 0, 0, 0}, {1, 2, 3, 4}}}, 32), testbmp::patternSquare(64)};
}

// Waits, for at most five seconds, until the thread `thread` of this process
// is blocked in openat(2), as the kernel tells in /proc.
void waitUntilOpening(const std::atomic<pid_t>& thread) {
  const std::string opening = std::to_string(SYS_openat) + " ";
  for (int tries = 0; tries < 5000; ++tries) {
    if (const pid_t tid = thread.load(); tid != 0) {
      std::ifstream syscall("/proc/self/task/" + std::to_string(tid) + "/syscall");
      std::string line;
      if (std::getline(syscall, line) && line.starts_with(opening)) return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// `pixelvane -o out <(cat pic.bmp)` as bash runs it: the script is out/63.cfg.
TEST(PicturesOnPipes, ProcessSubstitutionIsReadAsAStream) {
  for (const std::vector<std::uint8_t>& picture : pictures()) {
    TempDir dir;
    fs::create_directory(dir / "out");
    testbmp::writeFile(dir / "pic.bmp", picture);
    for (const bool intoFolder : {true, false}) {
      ProgramSetup setup;
      setup.dir = dir.path();
      setup.wrapper = {"bash", "-c", "exec \"$0\" \"$@\" <(cat pic.bmp)"};
      setup.arguments = intoFolder ? std::vector<std::string>{"-o", "out"}
                                   : std::vector<std::string>{"-j1"};
      const ProgramRun run = runProgram(setup);
      EXPECT_TRUE(run.exitedWith(0)) << run.ending() << run.err;
      const fs::path script = intoFolder ? dir / "out" / "63.cfg" : dir / "63.cfg";
      EXPECT_TRUE(run.out.starts_with("/dev/fd/63 -> " + fs::path(script).lexically_relative(
                                                              dir.path()).string() + ": "))
          << run.out;
      EXPECT_TRUE(readWholeFile(script) == scriptOfFile(picture)) << script << "\n" << run.err;
    }
  }
}

// A named pipe whose writer is waiting for a reader, beside a file: both
// converted, the pipe's script in the working folder.
TEST(PicturesOnPipes, ANamedPipeWithItsWriterIsConverted) {
  for (const std::vector<std::uint8_t>& picture : pictures()) {
    TempDir dir;
    TempDir elsewhere;
    ASSERT_EQ(::mkfifo((elsewhere / "pipe.bmp").c_str(), 0600), 0);
    testbmp::writeFile(dir / "file.bmp", picture);
    std::atomic<pid_t> writerThread{0};
    std::thread writer([&] {
      writerThread = static_cast<pid_t>(::syscall(SYS_gettid));
      // Waits here until the program opens the pipe for reading.
      const int fd = ::open((elsewhere / "pipe.bmp").c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) return;
      std::size_t at = 0;
      while (at < picture.size()) {
        const ssize_t put = ::write(fd, picture.data() + at, picture.size() - at);
        if (put <= 0) break;
        at += static_cast<std::size_t>(put);
      }
      ::close(fd);
    });
    // The writer must be waiting in its open before the program starts: a
    // pipe opened with no writer yet reads as empty.
    waitUntilOpening(writerThread);
    const ProgramRun run =
        runProgramWith(dir.path(), {"file.bmp", (elsewhere / "pipe.bmp").string()});
    writer.join();
    EXPECT_TRUE(run.exitedWith(0)) << run.ending() << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find(" -> pipe.cfg: "), std::string::npos) << run.out;
    EXPECT_TRUE(readWholeFile(dir / "pipe.cfg") == readWholeFile(dir / "file.cfg"));
    EXPECT_FALSE(fs::exists(elsewhere / "pipe.cfg"));
  }
}

}  // namespace

}  // namespace pixelvane
