// Writing the script can fail: a full disk, a folder that is missing or not
// writable, a folder where the file should go. Each time the console says
// "Failed to write file!", a file already under the target's name keeps its
// contents and no temporary file is left behind.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "child_process.h"
#include "console.h"
#include "console_recorder.h"
#include "dialogue.h"
#include "temp_dir.h"

namespace pixelvane {

namespace {

namespace fs = std::filesystem;

const std::string kFailure = "Failed to write file!";
const std::string kOldScript = "// an earlier script\n";

// A 64 x 64 picture: its script runs to about 60 KiB.
void writePicture(const fs::path& path) {
  std::vector<std::vector<testbmp::Rgba>> rows(64);
  for (std::size_t y = 0; y < rows.size(); ++y) {
    for (std::size_t x = 0; x < 64; ++x) {
      rows[y].push_back({static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4), 7, 0});
    }
  }
  testbmp::writeFile(path, testbmp::encode(rows, 24));
}

// One conversion of `picture` into `target` (both typed in full, without
// their extensions); returns what the console showed.
std::string convert(const fs::path& picture, const fs::path& target) {
  std::istringstream answers(picture.string() + "\n" + target.string() + "\n");
  ConsoleRecorder device;
  {
    Console console(device);
    runDialogue(DialogueIo{answers, console, [](int) {}});
  }
  return device.text();
}

// The same, in a child process prepared by `setup`; the console text comes
// back through a pipe.
ProgramRun convertInChild(const fs::path& picture, const fs::path& target,
                           const std::function<bool()>& setup) {
  return runInChild([&](int out) {
    if (!setup()) return 3;
    writeAll(out, convert(picture, target));
    return 0;
  });
}

TEST(WriteFaults, FullDiskKeepsTheEarlierScript) {
  TempDir dir;
  writePicture(dir / "pic.bmp");
  writeWholeFile(dir / "art.cfg", kOldScript);
  const ProgramRun result = convertInChild(dir / "pic", dir / "art", [] {
    // Writes beyond 4 KiB fail with EFBIG, as on a full disk, once the
    // signal that would otherwise end the process is ignored.
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
    limit.rlim_cur = 4096;
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  });
  ASSERT_TRUE(result.exitedWith(0)) << result.ending();
  EXPECT_NE(result.out.find(kFailure), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("Done!\n"), std::string::npos);
  EXPECT_EQ(readWholeFile(dir / "art.cfg"), kOldScript);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"art.cfg", "pic.bmp"}));
}

TEST(WriteFaults, SameConversionSucceedsWithoutTheLimit) {
  // The counterpart of the test above: the picture and names are sound, so
  // the failure there comes from the limit alone.
  TempDir dir;
  writePicture(dir / "pic.bmp");
  writeWholeFile(dir / "art.cfg", kOldScript);
  const std::string console = convert(dir / "pic", dir / "art");
  EXPECT_EQ(console.find(kFailure), std::string::npos);
  EXPECT_GT(readWholeFile(dir / "art.cfg").size(), 4096u);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"art.cfg", "pic.bmp"}));
}

TEST(WriteFaults, MissingFolder) {
  TempDir dir;
  writePicture(dir / "pic.bmp");
  const std::string console = convert(dir / "pic", dir / "no such folder" / "art");
  EXPECT_NE(console.find(kFailure), std::string::npos) << console;
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"pic.bmp"}));
}

TEST(WriteFaults, TargetIsAFolder) {
  TempDir dir;
  writePicture(dir / "pic.bmp");
  fs::create_directory(dir / "art.cfg");
  writeWholeFile(dir / "art.cfg" / "inside.txt", kOldScript);
  const std::string console = convert(dir / "pic", dir / "art");
  EXPECT_NE(console.find(kFailure), std::string::npos) << console;
  EXPECT_TRUE(fs::is_directory(dir / "art.cfg"));
  EXPECT_EQ(readWholeFile(dir / "art.cfg" / "inside.txt"), kOldScript);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"art.cfg", "pic.bmp"}));
}

TEST(WriteFaults, FolderNotWritable) {
  TempDir dir;
  writePicture(dir / "pic.bmp");
  fs::create_directory(dir / "locked");
  writeWholeFile(dir / "locked" / "art.cfg", kOldScript);
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec |
                                      fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(dir.path(), fs::perms::others_read | fs::perms::others_exec,
                  fs::perm_options::add);
  fs::permissions(dir / "pic.bmp", fs::perms::others_read, fs::perm_options::add);

  // Root writes into any folder, so the child gives up root first when it
  // has it; a user without root is refused by the permissions alone.
  const bool asRoot = ::geteuid() == 0;
  const passwd* nobody = asRoot ? ::getpwnam("nobody") : nullptr;
  if (asRoot && nobody == nullptr)
    GTEST_SKIP() << "running as root and no user \"nobody\" to become";
  const uid_t uid = nobody != nullptr ? nobody->pw_uid : 0;
  const gid_t gid = nobody != nullptr ? nobody->pw_gid : 0;
  const ProgramRun result = convertInChild(dir / "pic", dir / "locked" / "art", [=] {
    if (!asRoot) return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0;
  });
  if (result.exitedWith(3)) GTEST_SKIP() << "could not drop privileges in the child";
  ASSERT_TRUE(result.exitedWith(0)) << result.ending();
  EXPECT_NE(result.out.find(kFailure), std::string::npos) << result.out;
  EXPECT_EQ(readWholeFile(dir / "locked" / "art.cfg"), kOldScript);
  std::vector<std::string> inside;
  for (const auto& entry : fs::directory_iterator(dir / "locked")) {
    inside.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(inside, (std::vector<std::string>{"art.cfg"}));
  fs::permissions(dir / "locked", fs::perms::owner_all, fs::perm_options::add);
}

}  // namespace

namespace {

// A typed name holding a NUL byte (possible from a pipe or a file, not from
// the keyboard) cannot name a file: the system would see only the part before
// the NUL. The picture is reported as not found, and the script as not
// written, instead of reading or writing a file of that shorter name.
TEST(TypedNames, NulByteInThePictureNameIsNotFound) {
  TempDir dir;
  writePicture(dir / "pic");
  std::istringstream answers(std::string((dir / "pic").string() + '\0' + "x\nart\n"));
  ConsoleRecorder device;
  {
    Console console(device);
    runDialogue(DialogueIo{answers, console, [](int) {}});
  }
  EXPECT_NE(device.text().find("Failed to open image!"), std::string::npos) << device.text();
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"pic"}));
}

TEST(TypedNames, NulByteInTheScriptNameIsNotWritten) {
  TempDir dir;
  writePicture(dir / "pic.bmp");
  const std::string console =
      convert(dir / "pic", fs::path((dir / "art").string() + std::string(1, '\0') + "x"));
  EXPECT_NE(console.find(kFailure), std::string::npos) << console;
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"pic.bmp"}));
}

}  // namespace

}  // namespace pixelvane
