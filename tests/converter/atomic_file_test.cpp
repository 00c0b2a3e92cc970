/*
 * Checks that AtomicFile replaces a target whole or not at all. Data goes from create through
 * write into a temporary file beside the target, and commit puts that file in the target's place;
 * destroying the object without a commit drops it. Most tests work in a TempDir and compare its
 * full listing, which would reveal a leftover temporary file. Two things are shared by the whole
 * process: the interrupt cleanup's slots, which limit how many files can be open at once, and the
 * file creation mask, which the mode tests set and restore.
 */
#include "atomic_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "interrupt_cleanup.h"
#include "temp_dir.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace pixelvane {

namespace {

TEST(AtomicFile, TheTargetAppearsOnlyOnCommit) {
  TempDir dir;
  AtomicFile file(dir / "art.cfg");
  ASSERT_TRUE(file.create());
  ASSERT_TRUE(file.write("hello ", 6));
  ASSERT_TRUE(file.write("world", 5));
  EXPECT_FALSE(std::filesystem::exists(dir / "art.cfg"));
  // Being in the same folder keeps both files on one file system, which a rename needs in order to
  // replace the target in a single step.
  EXPECT_EQ(file.temporaryPath().parent_path(), dir.path());
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(readWholeFile(dir / "art.cfg"), "hello world");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"art.cfg"});
}

TEST(AtomicFile, AnExistingFileStaysWholeUntilReplaced) {
  TempDir dir;
  writeWholeFile(dir / "art.cfg", "old content");
  AtomicFile file(dir / "art.cfg");
  ASSERT_TRUE(file.create());
  ASSERT_TRUE(file.write("new", 3));
  EXPECT_EQ(readWholeFile(dir / "art.cfg"), "old content");
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(readWholeFile(dir / "art.cfg"), "new");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"art.cfg"});
}

TEST(AtomicFile, AbandonedBeforeCommitLeavesNoTrace) {
  TempDir dir;
  writeWholeFile(dir / "art.cfg", "old content");
  {
    AtomicFile file(dir / "art.cfg");
    ASSERT_TRUE(file.create());
    ASSERT_TRUE(file.write("half", 4));
    // The old target and the temporary file. Without this check the test could pass with nothing
    // to clean up.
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
  // A hundred of these 1 MiB chunks make 100 MiB, more than three stretches of 32 MiB.
  std::string chunk(std::size_t{1} << 20, '\0');
  for (std::size_t n = 0; n < chunk.size(); ++n) chunk[n] = static_cast<char>('a' + n % 26);
  constexpr int kChunks = 100;
  // The committed pass has to come first. The abandoned pass then starts with a complete long.cfg
  // in place, and the same checks after the scope hold for both.
  for (const bool committed : {true, false}) {
    {
      AtomicFile file(dir / "long.cfg");
      ASSERT_TRUE(file.create());
      for (int n = 0; n < kChunks; ++n) {
        // Stamps each chunk with a capital letter, A for chunk 0 up to Z for chunk 25 and then A
        // again, so neighbouring chunks differ and a swapped or lost one is noticed.
        chunk[0] = static_cast<char>('A' + n % 26);
        ASSERT_TRUE(file.write(chunk.data(), chunk.size())) << file.problem();
      }
      if (committed) {
        ASSERT_TRUE(file.commit()) << file.problem();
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

TEST(AtomicFile, CannotBeCreatedInAMissingFolder) {
  TempDir dir;
  AtomicFile file(dir / "missing" / "art.cfg");
  EXPECT_FALSE(file.create());
  // After a failed create, write and commit must report failure too, and the missing folder must
  // not be made along the way.
  EXPECT_FALSE(file.write("x", 1));
  EXPECT_FALSE(file.commit());
  EXPECT_TRUE(dir.entries().empty());
}

TEST(AtomicFile, AFolderInTheTargetsPlaceFailsTheCommitAndIsKept) {
  TempDir dir;
  std::filesystem::create_directory(dir / "art.cfg");
  AtomicFile file(dir / "art.cfg");
  ASSERT_TRUE(file.create());
  ASSERT_TRUE(file.write("x", 1));
  EXPECT_FALSE(file.commit());
  EXPECT_TRUE(std::filesystem::is_directory(dir / "art.cfg"));
  // The object is still alive here, so the failed commit itself has removed the temporary file,
  // not the destructor.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"art.cfg"});
}

TEST(AtomicFile, TwoAtOnceForTheSameTargetGetTheirOwnTemporaryFiles) {
  TempDir dir;
  AtomicFile first(dir / "art.cfg");
  AtomicFile second(dir / "art.cfg");
  ASSERT_TRUE(first.create());
  ASSERT_TRUE(second.create());
  EXPECT_NE(first.temporaryPath(), second.temporaryPath());
  ASSERT_TRUE(first.write("1", 1));
  ASSERT_TRUE(second.write("2", 1));
  ASSERT_TRUE(first.commit());
  ASSERT_TRUE(second.commit());
  // The later commit wins, whichever file was created first.
  EXPECT_EQ(readWholeFile(dir / "art.cfg"), "2");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"art.cfg"});
}

// A failed file says which step failed, in words, for the command line's
// report; one that did not fail says nothing.
TEST(AtomicFile, TellsWhichStepFailed) {
  TempDir dir;
  std::filesystem::create_directory(dir / "folder.cfg");
  AtomicFile missingFolder(dir / "missing" / "art.cfg");
  EXPECT_FALSE(missingFolder.create());
  // Only the start is compared; the reason after the colon is left open.
  EXPECT_TRUE(missingFolder.problem().starts_with("cannot create its temporary file: "))
      << missingFolder.problem();

  AtomicFile folderInPlace(dir / "folder.cfg");
  ASSERT_TRUE(folderInPlace.create());
  EXPECT_EQ(folderInPlace.problem(), "");
  EXPECT_FALSE(folderInPlace.commit());
  EXPECT_TRUE(folderInPlace.problem().starts_with("cannot put it in place: "))
      << folderInPlace.problem();
}

// As many files as the interrupt cleanup has slots may be written at once,
// and no more; a finished file gives its slot back.
TEST(AtomicFile, AsManyAtOnceAsTheCleanupKeeps) {
  TempDir dir;
  // Holding the files by pointer keeps each one alive, and its slot taken, while the vector grows
  // without moving the files themselves.
  std::vector<std::unique_ptr<AtomicFile>> files;
  for (std::size_t n = 0; n < kMaxFilesToRemove; ++n) {
    files.push_back(std::make_unique<AtomicFile>(dir / ("f" + std::to_string(n) + ".cfg")));
    ASSERT_TRUE(files.back()->create()) << n << ": " << files.back()->problem();
  }
  AtomicFile oneTooMany(dir / "extra.cfg");
  EXPECT_FALSE(oneTooMany.create());
  EXPECT_NE(oneTooMany.problem(), "");
  // The committed object stays in the vector, so it is the commit that frees the slot, not the
  // destruction.
  ASSERT_TRUE(files.front()->commit());
  AtomicFile afterOneFinished(dir / "extra.cfg");
  EXPECT_TRUE(afterOneFinished.create()) << afterOneFinished.problem();
}

#ifndef _WIN32
// Gives the permission bits with set-user-ID, set-group-ID and sticky, and masks off the file
// type: a regular file's 0100644 becomes 0644. If stat fails, the failure is recorded and the
// zeroed status gives 0.
mode_t modeOf(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// Sets the process's file creation mask for one test.
class UmaskFor {
 public:
  // umask returns the mask it replaces, and that is what the destructor puts back.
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
  // This mask would turn 0777 into 0755, so the case that expects 0777 shows that the old file's
  // bits win over it.
  const UmaskFor mask(022);
  TempDir dir;
  writeWholeFile(dir / "art.cfg", "old content");
  // The mode is set after the content is written, since 0444 would normally refuse the write.
  // Replacing such a file must still work.
  ASSERT_EQ(::chmod((dir / "art.cfg").c_str(), GetParam().old), 0);
  AtomicFile file(dir / "art.cfg");
  ASSERT_TRUE(file.create());
  ASSERT_TRUE(file.write("new", 3));
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(readWholeFile(dir / "art.cfg"), "new");
  EXPECT_EQ(modeOf(dir / "art.cfg"), GetParam().replaced);
}

INSTANTIATE_TEST_SUITE_P(Modes, AtomicFileMode,
                         testing::Values(ModeCase{0600, 0600}, ModeCase{0640, 0640},
                                         ModeCase{0755, 0755}, ModeCase{0444, 0444},
                                         ModeCase{04755, 0755}, ModeCase{03777, 0777}),
                         [](const testing::TestParamInfo<ModeCase>& param) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so the mode is written as bare octal digits, such as Mode4755.
                           std::ostringstream name;
                           name << "Mode" << std::oct << param.param.old;
                           return name.str();
                         });

TEST(AtomicFileMode, ANewFileTakesTheDefaultModeUnderTheMask) {
  for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
    const UmaskFor masked(mask);
    TempDir dir;
    AtomicFile file(dir / "art.cfg");
    ASSERT_TRUE(file.create());
    ASSERT_TRUE(file.commit());
    // With no old file to copy from, 0666 loses the mask's bits: 0644 under 022 and 0600 under
    // 077.
    EXPECT_EQ(modeOf(dir / "art.cfg"), 0666 & ~mask) << std::oct << "mask " << mask;
  }
}
#endif

}  // namespace

}  // namespace pixelvane
