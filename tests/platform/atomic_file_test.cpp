#include "atomic_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "file_names.h"
#include "interrupt_cleanup.h"
#include "temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "child_process.h"
#endif

namespace pixelvane {

namespace {

// The reason of a failure, or "" when there was none.
std::string reasonOf(const std::optional<Failure>& failure) {
  return failure ? failure->reason : "";
}

// How many temporary files for `target` lie beside it: the names in its
// folder that start with the target's name and ".tmp".
std::size_t temporaryFilesFor(const std::filesystem::path& target) {
  const std::string prefix = target.filename().string() + ".tmp";
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(target.parent_path())) {
    if (entry.path().filename().string().starts_with(prefix)) ++count;
  }
  return count;
}

TEST(AtomicFile, TheTargetAppearsOnlyOnCommit) {
  TempDir dir;
  AtomicFile file(dir / "art.cfg");
  ASSERT_EQ(file.create(), std::nullopt);
  ASSERT_TRUE(file.write("hello ", 6));
  ASSERT_TRUE(file.write("world", 5));
  EXPECT_FALSE(std::filesystem::exists(dir / "art.cfg"));
  EXPECT_EQ(temporaryFilesFor(dir / "art.cfg"), 1U);
  ASSERT_EQ(file.commit(), std::nullopt);
  EXPECT_EQ(readWholeFile(dir / "art.cfg"), "hello world");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"art.cfg"});
}

TEST(AtomicFile, AnExistingFileStaysWholeUntilReplaced) {
  TempDir dir;
  writeWholeFile(dir / "art.cfg", "old content");
  AtomicFile file(dir / "art.cfg");
  ASSERT_EQ(file.create(), std::nullopt);
  ASSERT_TRUE(file.write("new", 3));
  EXPECT_EQ(readWholeFile(dir / "art.cfg"), "old content");
  ASSERT_EQ(file.commit(), std::nullopt);
  EXPECT_EQ(readWholeFile(dir / "art.cfg"), "new");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"art.cfg"});
}

TEST(AtomicFile, AbandonedBeforeCommitLeavesNoTrace) {
  TempDir dir;
  writeWholeFile(dir / "art.cfg", "old content");
  {
    AtomicFile file(dir / "art.cfg");
    ASSERT_EQ(file.create(), std::nullopt);
    ASSERT_TRUE(file.write("half", 4));
    EXPECT_EQ(dir.entries().size(), 2U);
  }
  EXPECT_EQ(readWholeFile(dir / "art.cfg"), "old content");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"art.cfg"});
}

// Files longer than a few stretches of 32 MiB are flushed on the way, by a
// thread of their own that must be done with the file before it is closed,
// whether the file is committed or abandoned.
TEST(AtomicFile, ALongFileIsWrittenWholeOrLeavesNoTrace) {
  TempDir dir;
  std::string chunk(std::size_t{1} << 20, '\0');
  for (std::size_t n = 0; n < chunk.size(); ++n) chunk[n] = static_cast<char>('a' + n % 26);
  constexpr int kChunks = 100;
  for (const bool committed : {true, false}) {
    {
      AtomicFile file(dir / "long.cfg");
      ASSERT_EQ(file.create(), std::nullopt);
      for (int n = 0; n < kChunks; ++n) {
        chunk[0] = static_cast<char>('A' + n % 26);
        ASSERT_TRUE(file.write(chunk.data(), chunk.size())) << reasonOf(file.failure());
      }
      if (committed) {
        ASSERT_EQ(file.commit(), std::nullopt) << reasonOf(file.failure());
      }
    }
    ASSERT_EQ(dir.entries(), std::vector<std::string>{"long.cfg"}) << committed;
    const std::string written = readWholeFile(dir / "long.cfg");
    ASSERT_EQ(written.size(), chunk.size() * kChunks);
    for (int n = 0; n < kChunks; ++n) {
      chunk[0] = static_cast<char>('A' + n % 26);
      ASSERT_EQ(written.compare(chunk.size() * static_cast<std::size_t>(n), chunk.size(), chunk), 0)
          << "chunk " << n;
    }
  }
}

// Bytes put in or taken out of what has been written move the rest, in
// files shorter and longer than the buffer they move through (1 MiB), and
// what is written next goes after them, while a move aside is still going
// on too.
TEST(AtomicFile, BytesPutInOrTakenOutMoveTheRest) {
  struct Case {
    std::size_t length;
    std::size_t offset;
    std::string inserted;  // put in when not empty
    std::size_t erased;    // taken out otherwise
  };
  const std::size_t big = (std::size_t{5} << 20) / 2 + 7;
  const std::vector<Case> cases = {
      {40, 0, " (concat", 0},   {40, 17, " (concat", 0},
      {40, 40, "end", 0},       {40, 0, "", 8},
      {40, 17, "", 8},          {40, 32, "", 8},
      {big, 21, " (concat", 0}, {big, big - 3, "xy", 0},
      {big, 21, "", 8},         {big, (std::size_t{1} << 20) - 4, "", 9},
      {0, 0, "only", 0},        {40, 0, "", 40},
  };
  TempDir dir;
  for (const Case& c : cases) {
    for (const bool aside : {false, true}) {
      if (aside && c.inserted.empty()) continue;
      std::string content(c.length, '\0');
      for (std::size_t n = 0; n < content.size(); ++n) {
        content[n] = static_cast<char>('a' + (n * 7 + n / 26) % 26);
      }
      std::string expected = content;
      {
        AtomicFile file(dir / "moved.cfg");
        ASSERT_EQ(file.create(), std::nullopt);
        ASSERT_TRUE(file.write(content.data(), content.size()));
        if (!c.inserted.empty()) {
          const AtomicFile::Insertion one{c.offset, c.inserted};
          ASSERT_TRUE(aside ? file.insertAside(c.offset, c.inserted)
                            : file.insert(std::span(&one, 1)))
              << reasonOf(file.failure());
          expected.insert(c.offset, c.inserted);
        } else {
          const AtomicFile::Erasure one{c.offset, c.erased};
          ASSERT_TRUE(file.erase(std::span(&one, 1))) << reasonOf(file.failure());
          expected.erase(c.offset, c.erased);
        }
        ASSERT_TRUE(file.write(" tail", 5));
        expected += " tail";
        ASSERT_EQ(file.commit(), std::nullopt) << reasonOf(file.failure());
      }
      const std::string written = readWholeFile(dir / "moved.cfg");
      ASSERT_EQ(written.size(), expected.size()) << c.length << " " << c.offset;
      EXPECT_TRUE(written == expected) << c.length << " " << c.offset << " " << c.inserted;
    }
  }
}

// Texts put in and stretches taken out at several offsets at once, the
// bytes between them moved in one go, across the move's 1 MiB buffer.
TEST(AtomicFile, SeveralInsertionsOrErasuresMoveTheBytesBetween) {
  const std::size_t big = (std::size_t{5} << 20) / 2 + 7;
  std::string content(big, '\0');
  for (std::size_t n = 0; n < content.size(); ++n) {
    content[n] = static_cast<char>('a' + (n * 7 + n / 26) % 26);
  }
  const std::vector<AtomicFile::Insertion> insertions = {
      {0, "(concat "}, {10, " ] [ "}, {(std::size_t{1} << 20) + 3, " ] [ "}, {big, "!"}};
  const std::vector<AtomicFile::Erasure> erasures = {
      {0, 8}, {9, 1}, {(std::size_t{1} << 20) - 2, 5}, {big - 5, 5}};
  TempDir dir;
  for (const bool inserting : {true, false}) {
    std::string expected = content;
    {
      AtomicFile file(dir / "moved.cfg");
      ASSERT_EQ(file.create(), std::nullopt);
      ASSERT_TRUE(file.write(content.data(), content.size()));
      if (inserting) {
        ASSERT_TRUE(file.insert(insertions)) << reasonOf(file.failure());
        for (auto at = insertions.rbegin(); at != insertions.rend(); ++at) {
          expected.insert(at->offset, at->text);
        }
      } else {
        ASSERT_TRUE(file.erase(erasures)) << reasonOf(file.failure());
        for (auto at = erasures.rbegin(); at != erasures.rend(); ++at) {
          expected.erase(at->offset, at->count);
        }
      }
      ASSERT_TRUE(file.write(" tail", 5));
      expected += " tail";
      ASSERT_EQ(file.commit(), std::nullopt) << reasonOf(file.failure());
    }
    const std::string written = readWholeFile(dir / "moved.cfg");
    ASSERT_EQ(written.size(), expected.size()) << inserting;
    EXPECT_TRUE(written == expected) << inserting;
  }
}

TEST(AtomicFile, CannotBeCreatedInAMissingFolder) {
  TempDir dir;
  AtomicFile file(dir / "missing" / "art.cfg");
  EXPECT_NE(file.create(), std::nullopt);
  EXPECT_FALSE(file.write("x", 1));
  EXPECT_NE(file.commit(), std::nullopt);
  EXPECT_TRUE(dir.entries().empty());
}

TEST(AtomicFile, AFolderInTheTargetsPlaceFailsTheCommitAndIsKept) {
  TempDir dir;
  std::filesystem::create_directory(dir / "art.cfg");
  AtomicFile file(dir / "art.cfg");
  ASSERT_EQ(file.create(), std::nullopt);
  ASSERT_TRUE(file.write("x", 1));
  EXPECT_NE(file.commit(), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "art.cfg"));
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"art.cfg"});
}

TEST(AtomicFile, TwoAtOnceForTheSameTargetGetTheirOwnTemporaryFiles) {
  TempDir dir;
  AtomicFile first(dir / "art.cfg");
  AtomicFile second(dir / "art.cfg");
  ASSERT_EQ(first.create(), std::nullopt);
  ASSERT_EQ(second.create(), std::nullopt);
  EXPECT_EQ(temporaryFilesFor(dir / "art.cfg"), 2U);
  ASSERT_TRUE(first.write("1", 1));
  ASSERT_TRUE(second.write("2", 1));
  ASSERT_EQ(first.commit(), std::nullopt);
  ASSERT_EQ(second.commit(), std::nullopt);
  EXPECT_EQ(readWholeFile(dir / "art.cfg"), "2");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"art.cfg"});
}

// A failed file says which step failed, in words, for the command line's
// report; one that did not fail says nothing.
TEST(AtomicFile, TellsWhichStepFailed) {
  TempDir dir;
  std::filesystem::create_directory(dir / "folder.cfg");
  AtomicFile missingFolder(dir / "missing" / "art.cfg");
  EXPECT_NE(missingFolder.create(), std::nullopt);
  EXPECT_EQ(reasonOf(missingFolder.failure()),
            "the folder \"" + displayName(dir / "missing") + "\" does not exist");
  // A file where the folder should be is no folder either.
  writeWholeFile(dir / "file", "");
  AtomicFile underAFile(dir / "file" / "art.cfg");
  EXPECT_NE(underAFile.create(), std::nullopt);
  EXPECT_EQ(reasonOf(underAFile.failure()),
            "the folder \"" + displayName(dir / "file") + "\" does not exist");

  AtomicFile folderInPlace(dir / "folder.cfg");
  ASSERT_EQ(folderInPlace.create(), std::nullopt);
  EXPECT_EQ(reasonOf(folderInPlace.failure()), "");
  EXPECT_NE(folderInPlace.commit(), std::nullopt);
  EXPECT_TRUE(reasonOf(folderInPlace.failure()).starts_with("cannot put it in place: "))
      << reasonOf(folderInPlace.failure());
}

// What an attempt to replace a script came to, step by step.
struct ReplaceAttempt {
  bool created = false;
  std::string problem;  // after create()
  bool wrote = false;
  bool committed = false;
};

ReplaceAttempt attemptToReplace(const std::filesystem::path& script) {
  ReplaceAttempt attempt;
  AtomicFile file(script);
  attempt.created = !file.create();
  attempt.problem = reasonOf(file.failure());
  attempt.wrote = file.write("new", 3);
  attempt.committed = !file.commit();
  return attempt;
}

#ifndef _WIN32
// The attempt as a user without root makes it: root may write any file, so
// a child process gives up root for `nobody` first, who owns the folder and
// the script. The child sends the steps back through a pipe.
ReplaceAttempt attemptToReplaceWithoutRoot(const TempDir& dir,
                                           const std::filesystem::path& script) {
  const passwd* nobody = ::getpwnam("nobody");
  if (::geteuid() == 0) {
    if (nobody == nullptr) {
      ADD_FAILURE() << "no user \"nobody\" to give up root for";
      return {};
    }
    EXPECT_EQ(::chown(dir.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    EXPECT_EQ(::chown(script.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  }
  const ProgramRun child = runInChild([&](int out) {
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
                             ::setuid(nobody->pw_uid) != 0)) {
      return 2;
    }
    const ReplaceAttempt attempt = attemptToReplace(script);
    std::string report;
    for (const bool step : {attempt.created, attempt.wrote, attempt.committed}) {
      report += step ? '1' : '0';
    }
    writeAll(out, report + attempt.problem);
    return 0;
  });
  EXPECT_TRUE(child.exitedWith(0)) << "the child that gives up root: " << child.ending();
  if (child.out.size() < 3) return {};
  return {child.out[0] == '1', child.out.substr(3), child.out[1] == '1', child.out[2] == '1'};
}
#endif

// A script the user may not write is not replaced, as a plain write to it
// would fail: create() refuses it and it keeps its content. On Windows that
// is the read-only attribute; on POSIX systems the system's own access check,
// which lets root write it, so the attempt is made as a user without root.
TEST(AtomicFile, AReadOnlyScriptIsRefusedAndKept) {
  TempDir dir;
  const std::filesystem::path script = dir / "art.cfg";
  writeWholeFile(script, "old content");
#ifdef _WIN32
  ASSERT_NE(SetFileAttributesW(script.c_str(), FILE_ATTRIBUTE_READONLY), 0);
  const ReplaceAttempt attempt = attemptToReplace(script);
  SetFileAttributesW(script.c_str(), FILE_ATTRIBUTE_NORMAL);  // so that the folder can go
#else
  ASSERT_EQ(::chmod(script.c_str(), 0444), 0);
  const ReplaceAttempt attempt = attemptToReplaceWithoutRoot(dir, script);
#endif
  EXPECT_FALSE(attempt.created);
  EXPECT_TRUE(attempt.problem.starts_with("the script is read-only")) << attempt.problem;
  EXPECT_FALSE(attempt.wrote);
  EXPECT_FALSE(attempt.committed);
  EXPECT_EQ(readWholeFile(script), "old content");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"art.cfg"});
}

// As many files as the interrupt cleanup has slots may be written at once,
// and no more; a finished file gives its slot back.
TEST(AtomicFile, AsManyAtOnceAsTheCleanupKeeps) {
  TempDir dir;
  std::vector<std::unique_ptr<AtomicFile>> files;
  for (std::size_t n = 0; n < kMaxFilesToRemove; ++n) {
    files.push_back(std::make_unique<AtomicFile>(dir / ("f" + std::to_string(n) + ".cfg")));
    ASSERT_EQ(files.back()->create(), std::nullopt)
        << n << ": " << reasonOf(files.back()->failure());
  }
  AtomicFile oneTooMany(dir / "extra.cfg");
  EXPECT_NE(oneTooMany.create(), std::nullopt);
  EXPECT_NE(reasonOf(oneTooMany.failure()), "");
  ASSERT_EQ(files.front()->commit(), std::nullopt);
  AtomicFile afterOneFinished(dir / "extra.cfg");
  EXPECT_EQ(afterOneFinished.create(), std::nullopt) << reasonOf(afterOneFinished.failure());
}

#ifndef _WIN32
mode_t modeOf(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// Sets the process's file creation mask for one test.
class UmaskFor {
 public:
  explicit UmaskFor(mode_t mask) : previous_(::umask(mask)) {}
  ~UmaskFor() { ::umask(previous_); }
  UmaskFor(const UmaskFor&) = delete;
  UmaskFor& operator=(const UmaskFor&) = delete;

 private:
  mode_t previous_;
};

struct ModeCase {
  mode_t old;
  mode_t replaced;
  friend std::ostream& operator<<(std::ostream& out, const ModeCase& c) {
    return out << std::oct << c.old << " -> " << c.replaced;
  }
};

class AtomicFileMode : public testing::TestWithParam<ModeCase> {};

// The script that replaces another keeps its permission bits, whatever the
// mask says; set-user-ID, set-group-ID and sticky belonged to the old file.
TEST_P(AtomicFileMode, AReplacedFileKeepsItsPermissionBits) {
  const UmaskFor mask(022);
  TempDir dir;
  writeWholeFile(dir / "art.cfg", "old content");
  ASSERT_EQ(::chmod((dir / "art.cfg").c_str(), GetParam().old), 0);
  if (::access((dir / "art.cfg").c_str(), W_OK) != 0) {
    GTEST_SKIP() << "this user may not write the file, so it is not replaced "
                    "(the protected-script tests cover that)";
  }
  AtomicFile file(dir / "art.cfg");
  ASSERT_EQ(file.create(), std::nullopt);
  ASSERT_TRUE(file.write("new", 3));
  ASSERT_EQ(file.commit(), std::nullopt);
  EXPECT_EQ(readWholeFile(dir / "art.cfg"), "new");
  EXPECT_EQ(modeOf(dir / "art.cfg"), GetParam().replaced);
}

INSTANTIATE_TEST_SUITE_P(Modes, AtomicFileMode,
                         testing::Values(ModeCase{0600, 0600}, ModeCase{0640, 0640},
                                         ModeCase{0755, 0755}, ModeCase{0444, 0444},
                                         ModeCase{04755, 0755}, ModeCase{03777, 0777}),
                         [](const testing::TestParamInfo<ModeCase>& param) {
                           std::ostringstream name;
                           name << "Mode" << std::oct << param.param.old;
                           return name.str();
                         });

TEST(AtomicFileMode, ANewFileTakesTheDefaultModeUnderTheMask) {
  for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
    const UmaskFor masked(mask);
    TempDir dir;
    AtomicFile file(dir / "art.cfg");
    ASSERT_EQ(file.create(), std::nullopt);
    ASSERT_EQ(file.commit(), std::nullopt);
    EXPECT_EQ(modeOf(dir / "art.cfg"), 0666 & ~mask) << std::oct << "mask " << mask;
  }
}

// Root gives the new script the owner and group of the one it replaces,
// whoever that is; without root the process keeps what it may (the
// protected-script tests run that as another user).
TEST(AtomicFileOwner, AReplacedFileKeepsItsOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  constexpr uid_t kOwner = 4242;
  constexpr gid_t kGroup = 4343;
  TempDir dir;
  writeWholeFile(dir / "art.cfg", "old content");
  ASSERT_EQ(::chown((dir / "art.cfg").c_str(), kOwner, kGroup), 0);
  ASSERT_EQ(::chmod((dir / "art.cfg").c_str(), 0640), 0);
  AtomicFile file(dir / "art.cfg");
  ASSERT_EQ(file.create(), std::nullopt) << reasonOf(file.failure());
  ASSERT_TRUE(file.write("new", 3));
  ASSERT_EQ(file.commit(), std::nullopt) << reasonOf(file.failure());
  struct stat status {};
  ASSERT_EQ(::stat((dir / "art.cfg").c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, kOwner);
  EXPECT_EQ(status.st_gid, kGroup);
  EXPECT_EQ(status.st_mode & 07777, 0640U);
  EXPECT_EQ(readWholeFile(dir / "art.cfg"), "new");
}

// A symbolic link in the script's place leads to the file that is replaced,
// each link read from its own folder: the temporary file is written beside
// that file, every link keeps its text, and a link to nothing creates the
// file it names, as a plain write through it would.
struct LinkCase {
  const char* name;
  // Each link's name and text, the one the script is written through first;
  // a text starting with "@" names a file from the test's folder, absolutely.
  std::vector<std::pair<std::string, std::string>> links;
  std::string target;  // the file the script goes to
  bool targetExists;
  friend std::ostream& operator<<(std::ostream& out, const LinkCase& c) { return out << c.name; }
};

class AtomicFileLink : public testing::TestWithParam<LinkCase> {};

// Every file and link in the folder and below it, by its relative name.
std::vector<std::string> filesUnder(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (entry.symlink_status().type() != std::filesystem::file_type::directory) {
      names.push_back(entry.path().lexically_relative(dir).string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_P(AtomicFileLink, TheLinkStaysAndTheFileItNamesIsReplaced) {
  const LinkCase& c = GetParam();
  TempDir dir;
  std::filesystem::create_directories(dir / "scripts");
  std::filesystem::create_directories(dir / "store" / "deep");
  const std::filesystem::path target = dir / c.target;
  if (c.targetExists) writeWholeFile(target, "old content");
  std::vector<std::string> expected{c.target};
  for (const auto& [name, text] : c.links) {
    const std::string linkText = text.starts_with("@") ? (dir / text.substr(1)).string() : text;
    std::filesystem::create_symlink(linkText, dir / name);
    expected.push_back(name);
  }
  std::sort(expected.begin(), expected.end());

  AtomicFile file(dir / c.links.front().first);
  ASSERT_EQ(file.create(), std::nullopt) << reasonOf(file.failure());
  EXPECT_EQ(temporaryFilesFor(target), 1U);
  ASSERT_TRUE(file.write("new", 3));
  if (c.targetExists) {
    EXPECT_EQ(readWholeFile(target), "old content");
  }
  ASSERT_EQ(file.commit(), std::nullopt) << reasonOf(file.failure());

  EXPECT_EQ(readWholeFile(target), "new");
  EXPECT_EQ(std::filesystem::symlink_status(target).type(), std::filesystem::file_type::regular);
  for (const auto& [name, text] : c.links) {
    ASSERT_TRUE(std::filesystem::is_symlink(dir / name)) << name;
    const std::string linkText = text.starts_with("@") ? (dir / text.substr(1)).string() : text;
    EXPECT_EQ(std::filesystem::read_symlink(dir / name).string(), linkText) << name;
  }
  EXPECT_EQ(filesUnder(dir.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Links, AtomicFileLink,
    testing::Values(
        LinkCase{"InTheSameFolder", {{"art.cfg", "real.cfg"}}, "real.cfg", true},
        LinkCase{"IntoAnotherFolder",
                 {{"scripts/art.cfg", "../store/real.cfg"}},
                 "store/real.cfg",
                 true},
        LinkCase{"Absolute", {{"art.cfg", "@store/real.cfg"}}, "store/real.cfg", true},
        LinkCase{"AChainReadFromEachLinksFolder",
                 {{"art.cfg", "scripts/hop.cfg"}, {"scripts/hop.cfg", "../store/deep/real.cfg"}},
                 "store/deep/real.cfg",
                 true},
        LinkCase{"ToNothing", {{"scripts/art.cfg", "../store/new.cfg"}}, "store/new.cfg", false}),
    [](const testing::TestParamInfo<LinkCase>& param) { return std::string(param.param.name); });

// In a sticky folder that anyone may write, another user's link is not
// followed, as the system follows none there (Linux's protected links): the
// script is refused and the file the link names is untouched. The folder's
// owner's own links are followed.
TEST(AtomicFileLinks, AnotherUsersLinkInASharedStickyFolderIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may make a link another user's";
  TempDir dir;
  std::filesystem::create_directory(dir / "shared");
  ASSERT_EQ(::chmod((dir / "shared").c_str(), 01777), 0);
  writeWholeFile(dir / "kept.cfg", "old content");
  std::filesystem::create_symlink("../kept.cfg", dir / "shared" / "theirs.cfg");
  ASSERT_EQ(::lchown((dir / "shared" / "theirs.cfg").c_str(), 4242, 4242), 0);
  std::filesystem::create_symlink("../kept.cfg", dir / "shared" / "mine.cfg");

  AtomicFile theirs(dir / "shared" / "theirs.cfg");
  EXPECT_NE(theirs.create(), std::nullopt);
  EXPECT_TRUE(reasonOf(theirs.failure()).starts_with("cannot follow the link in its place: "))
      << reasonOf(theirs.failure());
  EXPECT_EQ(readWholeFile(dir / "kept.cfg"), "old content");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "shared" / "theirs.cfg"));

  AtomicFile mine(dir / "shared" / "mine.cfg");
  ASSERT_EQ(mine.create(), std::nullopt) << reasonOf(mine.failure());
  ASSERT_TRUE(mine.write("new", 3));
  ASSERT_EQ(mine.commit(), std::nullopt) << reasonOf(mine.failure());
  EXPECT_EQ(readWholeFile(dir / "kept.cfg"), "new");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "shared" / "mine.cfg"));
}

// Links that lead round in a circle name no file: the script is refused, as
// a plain write through them would be, and both links stay.
TEST(AtomicFileLinks, ALoopIsRefused) {
  TempDir dir;
  std::filesystem::create_symlink("b.cfg", dir / "a.cfg");
  std::filesystem::create_symlink("a.cfg", dir / "b.cfg");
  AtomicFile file(dir / "a.cfg");
  EXPECT_NE(file.create(), std::nullopt);
  EXPECT_TRUE(reasonOf(file.failure()).starts_with("cannot follow the link in its place: "))
      << reasonOf(file.failure());
  EXPECT_NE(file.commit(), std::nullopt);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a.cfg", "b.cfg"}));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "a.cfg"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "b.cfg"));
}
#endif

}  // namespace

}  // namespace pixelvane
