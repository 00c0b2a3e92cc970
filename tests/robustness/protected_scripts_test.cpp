// Scripts the user protected, reached through a link, or owned by someone
// else, as a user without root meets them: the real program runs as `nobody`
// through setpriv (the tests themselves run as root, as CI does) in a folder
// that `nobody` may write.
//
// A read-only script is refused and untouched, by the dialogue and the
// command line, while root still replaces it; a link stays a link and the
// file it names gets the script; a replaced script keeps its group, and its
// owner where the process may set it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bmp_builder.h"
#include "program_run.h"
#include "temp_dir.h"

namespace pixelvane {

namespace {

namespace fs = std::filesystem;

const std::string kOldScript = "// an earlier script\n";
// A group and a user the tests give files to; no account needs to exist.
constexpr gid_t kSharedGroup = 4343;
constexpr uid_t kOtherUser = 4242;

// Who runs the program: root as the tests are, or `nobody`, also in the
// shared group where asked.
enum class RunAs { Root, Nobody, NobodyInTheSharedGroup };

struct Nobody {
  std::string setpriv;
  uid_t uid = 0;
  gid_t gid = 0;
  // Copies of the program and of the library that skips its pauses, in a
  // folder `nobody` may read: the build folder may sit where only root can
  // enter (under /root, or in a folder of mode 700).
  fs::path program;
  fs::path noPausesLibrary;
};

std::optional<std::string> programOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const fs::path candidate = fs::path(folder.empty() ? "." : folder) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return std::nullopt;
}

// Runs the program in `dir` with `arguments` and `answers` on its standard
// input, as `user`: as root directly, as `nobody` under setpriv.
ProgramRun runProgramAs(const Nobody& nobody, RunAs user, const fs::path& dir,
                        const std::vector<std::string>& arguments,
                        const std::string& answers = "") {
  ProgramSetup setup;
  setup.program = nobody.program;
  setup.noPausesLibrary = nobody.noPausesLibrary;
  setup.dir = dir;
  setup.arguments = arguments;
  setup.input = answers;
  if (user != RunAs::Root) {
    setup.wrapper = {
        nobody.setpriv, "--reuid=" + std::to_string(nobody.uid),
        "--regid=" + std::to_string(nobody.gid),
        user == RunAs::Nobody ? "--clear-groups" : "--groups=" + std::to_string(kSharedGroup)};
  }
  return runProgram(setup);
}

struct FileState {
  std::string content;
  uid_t uid;
  gid_t gid;
  mode_t mode;
  friend bool operator==(const FileState&, const FileState&) = default;
  friend std::ostream& operator<<(std::ostream& out, const FileState& s) {
    return out << "owner " << s.uid << ":" << s.gid << ", mode " << std::oct << s.mode << std::dec
               << ", " << s.content.size() << " bytes";
  }
};

FileState stateOf(const fs::path& file) {
  struct stat status {};
  EXPECT_EQ(::lstat(file.c_str(), &status), 0) << file;
  return {readWholeFile(file), status.st_uid, status.st_gid, status.st_mode & 07777};
}

void setOwnerAndMode(const fs::path& file, uid_t uid, gid_t gid, mode_t mode) {
  ASSERT_EQ(::chown(file.c_str(), uid, gid), 0) << file;
  ASSERT_EQ(::chmod(file.c_str(), mode), 0) << file;
}

// Each test gets a folder `nobody` owns, with two pictures alike: pic.bmp,
// whose script the test protects or links, and ref.bmp, whose script is
// written plainly for comparison.
class ProtectedScripts : public testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run the program as another user";
    const std::optional<std::string> setpriv = programOnPath("setpriv");
    if (!setpriv) GTEST_SKIP() << "setpriv is missing (util-linux)";
    const passwd* account = ::getpwnam("nobody");
    if (account == nullptr) GTEST_SKIP() << "no user \"nobody\" to run the program as";
    nobody_ = {*setpriv, account->pw_uid, account->pw_gid, tools_ / "pixelvane",
               tools_ / builtNoPausesLibrary().filename()};
    ASSERT_EQ(::chmod(tools_.path().c_str(), 0755), 0);
    for (const auto& [from, to] : {std::pair{builtProgram(), nobody_.program},
                                   std::pair{builtNoPausesLibrary(), nobody_.noPausesLibrary}}) {
      fs::copy_file(from, to);
      ASSERT_EQ(::chmod(to.c_str(), 0755), 0) << to;
    }
    // Every run below needs what this one needs: `nobody` reaches the copies
    // and the folder, and the library loads without a word on standard error.
    const ProgramRun version = runProgramAs(nobody_, RunAs::Nobody, dir_.path(), {"--version"});
    ASSERT_TRUE(version.exitedWith(0) && version.err.empty())
        << "\"nobody\" cannot run " << nobody_.program
        << " through setpriv here: " << version.ending() << "\n"
        << version.err;
    giveToNobody(dir_.path(), 0755);
    for (const char* name : {"pic.bmp", "ref.bmp"}) {
      testbmp::writeFile(dir_ / name, testbmp::encode({{{1, 2, 3, 0}, {40, 50, 60, 70}},
                                                       {{7, 8, 9, 10}, {200, 201, 202, 203}}},
                                                      32));
      ASSERT_EQ(::chmod((dir_ / name).c_str(), 0644), 0);
    }
  }

  // Makes `path` nobody's own, with its group nobody's too.
  void giveToNobody(const fs::path& path, mode_t mode) const {
    setOwnerAndMode(path, nobody_.uid, nobody_.gid, mode);
  }

  // `path`, written with the old script, owned by `uid`:`gid` with `mode`.
  void oldScript(const fs::path& path, uid_t uid, gid_t gid, mode_t mode) const {
    writeWholeFile(path, kOldScript);
    setOwnerAndMode(path, uid, gid, mode);
  }

  ProgramRun run(RunAs user, const std::vector<std::string>& arguments,
                 const std::string& answers = "") const {
    return runProgramAs(nobody_, user, dir_.path(), arguments, answers);
  }
  ProgramRun runIn(const fs::path& dir, RunAs user, const std::vector<std::string>& arguments,
                   const std::string& answers = "") const {
    return runProgramAs(nobody_, user, dir, arguments, answers);
  }

  TempDir tools_;
  TempDir dir_;
  Nobody nobody_;
};

// A script of mode 444 is refused as a plain write to it would be, with the
// reason, and the batch goes on with the next picture; root may write it,
// so root replaces it, and it stays read-only.
TEST_F(ProtectedScripts, AReadOnlyScriptIsRefusedOnTheCommandLineAndRootReplacesIt) {
  oldScript(dir_ / "pic.cfg", nobody_.uid, nobody_.gid, 0444);
  const FileState before = stateOf(dir_ / "pic.cfg");

  const ProgramRun refused = run(RunAs::Nobody, {"pic.bmp", "ref.bmp"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "pixelvane: pic.bmp: not converted: cannot write pic.cfg: the script is read-only: "
            "Permission denied\n");
  EXPECT_TRUE(refused.out.starts_with("ref.bmp -> ref.cfg: 2 x 2 pixels, ")) << refused.out;
  EXPECT_EQ(stateOf(dir_ / "pic.cfg"), before);
  EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"pic.bmp", "pic.cfg", "ref.bmp", "ref.cfg"}));

  const ProgramRun asRoot = run(RunAs::Root, {"pic.bmp"});
  EXPECT_EQ(asRoot.status, 0) << asRoot.err;
  EXPECT_EQ(asRoot.err, "");
  const FileState replaced = stateOf(dir_ / "pic.cfg");
  EXPECT_EQ(replaced.content, readWholeFile(dir_ / "ref.cfg"));
  EXPECT_EQ(replaced.mode, 0444U);
  EXPECT_EQ(replaced.uid, nobody_.uid);
  EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"pic.bmp", "pic.cfg", "ref.bmp", "ref.cfg"}));
}

// The dialogue tells a read-only script as it tells any failed write: the
// whole transcript is the one of a script that fails only as it is moved
// into place (a folder of its name), ending in "Failed to write file!",
// except for the line after it that says why each failed.
TEST_F(ProtectedScripts, TheDialogueSaysFailedToWriteFileForAReadOnlyScript) {
  const TempDir other;
  giveToNobody(other.path(), 0755);
  fs::copy_file(dir_ / "pic.bmp", other / "pic.bmp");
  ASSERT_EQ(::chmod((other / "pic.bmp").c_str(), 0644), 0);
  fs::create_directory(other / "art.cfg");
  oldScript(dir_ / "art.cfg", nobody_.uid, nobody_.gid, 0444);
  const FileState before = stateOf(dir_ / "art.cfg");

  const ProgramRun readOnly = run(RunAs::Nobody, {}, "pic\nart\n");
  const ProgramRun folder = runIn(other.path(), RunAs::Nobody, {}, "pic\nart\n");
  EXPECT_EQ(readOnly.status, 0);
  const std::string failure = "Writing data to file:\tFailed to write file!\n\n";
  const std::size_t reasonAt = readOnly.out.find(failure);
  ASSERT_NE(reasonAt, std::string::npos) << readOnly.out;
  const auto withReason = [&failure](const std::string& reason) {
    return failure + "\"art.cfg\": " + reason + "\n";
  };
  std::string expected = readOnly.out;
  expected.replace(reasonAt, withReason("the script is read-only: Permission denied").size(),
                   withReason("cannot put it in place: Is a directory"));
  EXPECT_EQ(readOnly.out.substr(reasonAt,
                                withReason("the script is read-only: Permission denied").size()),
            withReason("the script is read-only: Permission denied"));
  EXPECT_EQ(folder.out, expected);
  EXPECT_EQ(readOnly.err, folder.err);
  EXPECT_EQ(stateOf(dir_ / "art.cfg"), before);
  EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"art.cfg", "pic.bmp", "ref.bmp"}));
}

// A folder the user may not write into: both front ends name the folder
// and the system's reason, not the temporary file; the working folder by
// its absolute path. Nothing is left in it.
TEST_F(ProtectedScripts, AFolderThatCannotBeWrittenToIsNamed) {
  const fs::path work = dir_ / "work";
  const fs::path locked = dir_ / "ro";
  for (const fs::path& folder : {work, locked}) {
    fs::create_directory(folder);
    fs::copy_file(dir_ / "pic.bmp", folder / "pic.bmp");
    ASSERT_EQ(::chmod((folder / "pic.bmp").c_str(), 0644), 0);
  }
  giveToNobody(work, 0755);
  giveToNobody(locked, 0555);
  const std::string refused = "cannot be written to (Permission denied)";

  const ProgramRun into = runIn(work, RunAs::Nobody, {"-o", "../ro", "pic.bmp"});
  EXPECT_EQ(into.status, 1);
  EXPECT_EQ(into.err,
            "pixelvane: pic.bmp: not converted: cannot write ../ro/pic.cfg: the folder "
            "\"../ro\" " +
                refused + "\n");
  const ProgramRun beside = runIn(locked, RunAs::Nobody, {"pic.bmp"});
  EXPECT_EQ(beside.status, 1);
  EXPECT_EQ(beside.err, "pixelvane: pic.bmp: not converted: cannot write pic.cfg: the folder \"" +
                            fs::canonical(locked).string() + "\" " + refused + "\n");
  const ProgramRun dialogue = runIn(work, RunAs::Nobody, {}, "pic\n../ro/art\n");
  EXPECT_EQ(dialogue.status, 0);
  EXPECT_NE(dialogue.out.find("Writing data to file:\tFailed to write file!\n\n\"../ro/art.cfg\": "
                              "the folder \"../ro\" " +
                              refused + "\n"),
            std::string::npos)
      << dialogue.out;
  EXPECT_EQ(fs::directory_iterator(locked)->path().filename(), "pic.bmp");
  EXPECT_EQ(std::distance(fs::directory_iterator(locked), fs::directory_iterator()), 1);
}

// scripts/pic.cfg is a link to ../store/kept.cfg: the script goes to the
// file the link names, in its own folder, or is refused when that file is
// read-only; the link stays as it was either way.
struct LinkedCase {
  const char* name;
  bool targetExists;
  mode_t targetMode;
  bool written;
  friend std::ostream& operator<<(std::ostream& out, const LinkedCase& c) { return out << c.name; }
};

class LinkedScripts : public ProtectedScripts, public testing::WithParamInterface<LinkedCase> {};

TEST_P(LinkedScripts, TheLinkStaysAndTheFileItNamesGetsTheScript) {
  const LinkedCase& c = GetParam();
  for (const char* folder : {"scripts", "store"}) {
    fs::create_directory(dir_ / folder);
    giveToNobody(dir_ / folder, 0755);
  }
  const fs::path kept = dir_ / "store" / "kept.cfg";
  if (c.targetExists) oldScript(kept, nobody_.uid, nobody_.gid, c.targetMode);
  fs::create_symlink("../store/kept.cfg", dir_ / "scripts" / "pic.cfg");
  ASSERT_EQ(::lchown((dir_ / "scripts" / "pic.cfg").c_str(), nobody_.uid, nobody_.gid), 0);

  const ProgramRun result = run(RunAs::Nobody, {"-o", "scripts", "pic.bmp", "ref.bmp"});
  ASSERT_TRUE(fs::is_symlink(dir_ / "scripts" / "pic.cfg"));
  EXPECT_EQ(fs::read_symlink(dir_ / "scripts" / "pic.cfg"), "../store/kept.cfg");
  std::vector<std::string> inScripts;
  for (const auto& entry : fs::directory_iterator(dir_ / "scripts")) {
    inScripts.push_back(entry.path().filename().string());
  }
  std::sort(inScripts.begin(), inScripts.end());
  EXPECT_EQ(inScripts, (std::vector<std::string>{"pic.cfg", "ref.cfg"}));
  if (c.written) {
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(stateOf(kept).content, readWholeFile(dir_ / "scripts" / "ref.cfg"));
  } else {
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(": the script is read-only: Permission denied\n"), std::string::npos)
        << result.err;
    EXPECT_EQ(stateOf(kept).content, kOldScript);
    EXPECT_EQ(stateOf(kept).mode, c.targetMode);
  }
  std::vector<std::string> inStore;
  for (const auto& entry : fs::directory_iterator(dir_ / "store")) {
    inStore.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(inStore, std::vector<std::string>{"kept.cfg"});
}

INSTANTIATE_TEST_SUITE_P(Links, LinkedScripts,
                         testing::Values(LinkedCase{"ToAScript", true, 0644, true},
                                         LinkedCase{"ToNothing", false, 0, true},
                                         LinkedCase{"ToAReadOnlyScript", true, 0444, false}),
                         [](const testing::TestParamInfo<LinkedCase>& param) {
                           return std::string(param.param.name);
                         });

// pic.cfg belongs to `uid`:`gid` with `mode` (nobody's own uid and gid
// stand for -1 and -2): what it belongs to once `user` has replaced it.
struct OwnerCase {
  const char* name;
  RunAs user;
  long uid;
  long gid;
  mode_t mode;
  long uidAfter;
  long gidAfter;
  friend std::ostream& operator<<(std::ostream& out, const OwnerCase& c) { return out << c.name; }
};

class ScriptOwners : public ProtectedScripts, public testing::WithParamInterface<OwnerCase> {
 protected:
  uid_t uidFor(long id) const { return id == -1 ? nobody_.uid : static_cast<uid_t>(id); }
  gid_t gidFor(long id) const { return id == -2 ? nobody_.gid : static_cast<gid_t>(id); }
};

TEST_P(ScriptOwners, AReplacedScriptKeepsWhatItsOwnerMaySet) {
  const OwnerCase& c = GetParam();
  oldScript(dir_ / "pic.cfg", uidFor(c.uid), gidFor(c.gid), c.mode);
  const ProgramRun result = run(c.user, {"pic.bmp", "ref.bmp"});
  ASSERT_EQ(result.status, 0) << result.err;
  const FileState after = stateOf(dir_ / "pic.cfg");
  EXPECT_EQ(after.content, readWholeFile(dir_ / "ref.cfg"));
  EXPECT_EQ(after.uid, uidFor(c.uidAfter));
  EXPECT_EQ(after.gid, gidFor(c.gidAfter));
  EXPECT_EQ(after.mode, c.mode);
}

INSTANTIATE_TEST_SUITE_P(Owners, ScriptOwners,
                         testing::Values(
                             // nobody's script in a group nobody belongs to keeps that group,
                             // where a new file would get nobody's own.
                             OwnerCase{"OwnScriptInASharedGroup", RunAs::NobodyInTheSharedGroup, -1,
                                       kSharedGroup, 0664, -1, kSharedGroup},
                             // Another user's script that nobody may write becomes nobody's, who
                             // may not give it back, but keeps its group.
                             OwnerCase{"AnotherUsersScript", RunAs::NobodyInTheSharedGroup,
                                       kOtherUser, kSharedGroup, 0664, -1, kSharedGroup},
                             // Outside that group, writing it as anyone may, nobody may set
                             // neither: the script is nobody's.
                             OwnerCase{"AnotherUsersScriptOutsideItsGroup", RunAs::Nobody,
                                       kOtherUser, kSharedGroup, 0666, -1, -2},
                             // Root gives it back to its owner and group.
                             OwnerCase{"ReplacedByRoot", RunAs::Root, kOtherUser, kSharedGroup,
                                       0640, kOtherUser, kSharedGroup}),
                         [](const testing::TestParamInfo<OwnerCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace

}  // namespace pixelvane
