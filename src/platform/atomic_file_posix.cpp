#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "atomic_file.h"
#include "disk_flush.h"
#include "file_names.h"
#include "files_to_remove.h"

namespace pixelvane {

namespace {

// Each time this much more of the file has been written, a flush of it to
// the disk is asked for on the flushing thread, so that the disk works while
// the rest is converted and the final fsync waits only for the last stretch.
constexpr std::uint64_t kFlushStretch = std::uint64_t{32} << 20;

// Gives the file being written the owner, group and permission bits of the
// file it is about to replace, so that a private script stays private and
// another user's script stays theirs. A process may give a file away only
// with root's rights; without them it may still keep a group it belongs to,
// and a file it may not hand over becomes its own. Only the permission bits:
// set-user-ID and the like belonged to the old file's owner. A new script
// keeps the owner and mode it was created with.
void keepOwnerAndPermissionsOf(const std::filesystem::path& old, int fd) {
  struct stat status {};
  if (::stat(old.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return;
  // The owner first: a change of owner may clear permission bits. A refusal
  // (EPERM) is no failure of the write.
  if (::fchown(fd, status.st_uid, status.st_gid) != 0) {
    static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), status.st_gid));
  }
  // A file system without permission bits refuses; the script is written
  // all the same.
  static_cast<void>(::fchmod(fd, status.st_mode & 0777));
}

// Whether the system refuses to follow `link` (of status `status`) for this
// user, as Linux does with its protected links: a link in a sticky folder
// that anyone may write, such as /tmp, is followed only by its own owner or
// the folder's, so that no other user's link can lead a write elsewhere.
bool isProtectedLink(const std::filesystem::path& link, const struct stat& status) {
  if (status.st_uid == ::geteuid()) return false;
  std::filesystem::path folder = link.parent_path();
  if (folder.empty()) folder = ".";
  struct stat folderStatus {};
  if (::stat(folder.c_str(), &folderStatus) != 0) return true;
  return (folderStatus.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH) &&
         status.st_uid != folderStatus.st_uid;
}

// Follows symbolic links in the target's place to the file they name, as a
// plain write through the name would, so that the rename replaces that file
// in its own folder and the links stay links. A link to nothing gives the
// name of the file to create. 0, or the error that stops it: a chain longer
// than the system itself follows, or a loop, is ELOOP; a protected link is
// EACCES. A name that cannot be looked at is left as it is, for the
// temporary file's creation to report.
int followLinks(std::filesystem::path& target) {
  constexpr int kMostLinksFollowed = 40;  // Linux's own bound
  for (int followed = 0;; ++followed) {
    struct stat status {};
    if (::lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return 0;
    if (followed == kMostLinksFollowed) return ELOOP;
    if (isProtectedLink(target, status)) return EACCES;
    std::array<char, PATH_MAX> text{};
    const ssize_t length = ::readlink(target.c_str(), text.data(), text.size());
    if (length < 0) return errno;
    if (static_cast<std::size_t>(length) == text.size()) return ENAMETOOLONG;
    // A relative link names a file from the link's own folder.
    target = target.parent_path() /
             std::filesystem::path(std::string(text.data(), static_cast<std::size_t>(length)));
  }
}

// Why this user may not write the existing file `target`, as the system's
// own permission check answers it (root may write a read-only file); 0 when
// it may, or when there is no file to protect: none, or a folder, which the
// rename refuses to replace.
int refusalToWrite(const std::filesystem::path& target) {
  struct stat status {};
  if (::stat(target.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return 0;
  if (::access(target.c_str(), W_OK) == 0) return 0;
  return errno == ENOENT ? 0 : errno;
}

// Flushes the folder that holds `file`, so that the new name is on the disk
// too: without it a power cut just after the rename could bring the old file
// back. The file itself is complete and in place by now, so a folder that
// cannot be flushed does not fail the write.
void flushFolderOf(const std::filesystem::path& file) {
  std::filesystem::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  static_cast<void>(::fsync(fd));
  ::close(fd);
}

std::string systemReason(int error) { return std::generic_category().message(error); }

// Flushes a file's data, and what is needed to read it back, to the disk.
int flushData(int fd) {
#ifdef __linux__
  return ::fdatasync(fd);
#else
  return ::fsync(fd);
#endif
}

// A flush writes the file's pages back and then waits for the disk to empty
// its own cache of them; on a virtual disk the second part can be most of
// the cost. Made on a thread of its own after each stretch, both happen while
// the conversion goes on, and the writing thread spends none of its time on
// the write-back. Asks that come while a flush is under way make one flush.
class BackgroundFlush {
 public:
  // Throws std::system_error when no thread is to be had.
  explicit BackgroundFlush(int fd) : fd_(fd) {
    // The thread takes no signals, so that the interrupt cleanup runs on a
    // thread that writes.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &previous);
    try {
      thread_ = std::thread([this] { run(); });
    } catch (...) {
      ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
      throw;
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }
  ~BackgroundFlush() { finish(); }
  BackgroundFlush(const BackgroundFlush&) = delete;
  BackgroundFlush& operator=(const BackgroundFlush&) = delete;

  void request() {
    {
      const std::lock_guard lock(mutex_);
      requested_ = true;
    }
    wake_.notify_one();
  }

  // Makes the flush still asked for, if any, and ends the thread; the error
  // of the first flush that failed, 0 when none did.
  int finish() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
    return error_;
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return requested_ || stopping_; });
      if (!requested_) return;
      requested_ = false;
      lock.unlock();
      const int error = flushData(fd_) == 0 ? 0 : errno;
      lock.lock();
      // Linux reports a failed write-back to one flush only, so a failure
      // here is kept: the final fsync may no longer see it.
      if (error != 0 && error_ == 0) error_ = error;
    }
  }

  const int fd_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool requested_ = false;
  bool stopping_ = false;
  int error_ = 0;
  std::thread thread_;
};

}  // namespace

struct AtomicFile::State {
  int descriptor = -1;
  // The file's length, where write() appends, and where the stretch starts
  // that no flush to the disk has been asked for yet.
  std::uint64_t written = 0;
  std::uint64_t writeBackFrom = 0;
  // Flushes what has been written to the disk on a thread of its own while
  // the rest is still being written; started with the first long stretch.
  std::unique_ptr<BackgroundFlush> backgroundFlush;

  // Asks for a flush of everything written so far, without waiting for it.
  void flushInBackground() {
    if (!backgroundFlush) {
      try {
        backgroundFlush = std::make_unique<BackgroundFlush>(descriptor);
      } catch (const std::system_error&) {
        return;  // no thread: the final fsync flushes it all
      }
    }
    backgroundFlush->request();
  }

  // Waits for the background flush to end: the error of any flush it made
  // that failed, 0 when none did.
  int endBackgroundFlush() {
    if (!backgroundFlush) return 0;
    const int error = backgroundFlush->finish();
    backgroundFlush.reset();
    return error;
  }
};

AtomicFile::AtomicFile(std::filesystem::path target)
    : target_(std::move(target)), state_(std::make_unique<State>()) {}

AtomicFile::~AtomicFile() { discard(); }

namespace {

// Every signal held off this thread for the life of the object, and the
// thread's own mask given back however the scope ends.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &previous_);
  }
  ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace

std::optional<Failure> AtomicFile::create() {
  if (!namesAFile(target_)) {
    fail("the name is empty or holds a NUL character", "");
    return failure_;
  }
  if (const int error = followLinks(target_); error != 0) {
    fail("cannot follow the link in its place", systemReason(error));
    return failure_;
  }
  // A script the user protected is refused before any work, as a plain
  // write to it would be; the rename alone would replace it.
  if (const int error = refusalToWrite(target_); error != 0) {
    fail("the script is read-only", systemReason(error));
    return failure_;
  }
  // Interrupts wait until the new file is remembered for removal, so that
  // none can leave it behind: this thread takes no signal meanwhile, and a
  // handler on another thread waits for the claimed slot to be filled.
  const SignalsHeld held;
  cleanupSlot_ = claimFileToRemove();
  int error = 0;
  if (cleanupSlot_ >= 0) {
    try {
      const auto processId = static_cast<unsigned long>(::getpid());
      for (int attempt = 0; attempt < kAttemptsAtAName && state_->descriptor < 0; ++attempt) {
        std::filesystem::path candidate = temporaryNameFor(processId, attempt);
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        error = errno;
        if (fd >= 0) {
          state_->descriptor = fd;
          // Moved, not copied: once the file exists, nothing may fail (a
          // copy could run out of memory) before its name is kept.
          temporary_ = std::move(candidate);
          rememberFileToRemove(cleanupSlot_, temporary_);
        } else if (error != EEXIST) {
          break;
        }
      }
    } catch (...) {  // a name that could not be made: no file exists
      forgetFileToRemove(cleanupSlot_);
      cleanupSlot_ = -1;
      throw;
    }
    if (state_->descriptor < 0) {
      forgetFileToRemove(cleanupSlot_);
      cleanupSlot_ = -1;
    }
  }
  if (state_->descriptor >= 0) return std::nullopt;
  if (error == 0) {
    fail("too many files are being written at once, or the program is stopping", "");
  } else {
    FolderFault fault = FolderFault::Other;
    if (error == ENOENT || error == ENOTDIR) fault = FolderFault::Missing;
    if (error == EACCES || error == EPERM || error == EROFS) fault = FolderFault::NotWritable;
    failCreation(fault, systemReason(error));
  }
  return failure_;
}

bool AtomicFile::write(const char* data, std::size_t size) {
  while (!failure_ && size > 0) {
    const ssize_t n = ::write(state_->descriptor, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fail("writing failed", n < 0 ? systemReason(errno) : "nothing was written");
      break;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    state_->written += static_cast<std::uint64_t>(n);
  }
  if (kFlushesToDisk && !failure_ && state_->written - state_->writeBackFrom >= kFlushStretch) {
    state_->flushInBackground();
    state_->writeBackFrom = state_->written;
  }
  return !failure_;
}

std::uint64_t AtomicFile::length() const { return state_->written; }

std::optional<Failure> AtomicFile::readAt(std::uint64_t offset, char* data,
                                          std::size_t size) const {
  while (size > 0) {
    const ssize_t n = ::pread(state_->descriptor, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failure{"reading it back failed: " + systemReason(errno)};
    if (n == 0) return Failure{"reading it back failed: it ended early"};
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return std::nullopt;
}

std::optional<Failure> AtomicFile::writeAt(std::uint64_t offset, const char* data,
                                           std::size_t size) const {
  while (size > 0) {
    const ssize_t n = ::pwrite(state_->descriptor, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failure{"writing failed: " + systemReason(errno)};
    if (n == 0) return Failure{"writing failed: nothing was written"};
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return std::nullopt;
}

bool AtomicFile::setLength(std::uint64_t length) {
  if (failure_) return false;
  const auto end = static_cast<off_t>(length);
  if (::ftruncate(state_->descriptor, end) != 0 ||
      ::lseek(state_->descriptor, end, SEEK_SET) != end) {
    fail("writing failed", systemReason(errno));
  } else {
    state_->written = length;
    state_->writeBackFrom = std::min(state_->writeBackFrom, length);
  }
  return !failure_;
}

std::optional<Failure> AtomicFile::commit() {
  finishMove();
  if (state_->descriptor < 0) {
    fail("it was never created", "");
    return failure_;
  }
  const int fd = state_->descriptor;
  state_->descriptor = -1;
  if (!failure_) keepOwnerAndPermissionsOf(target_, fd);
  // The content reaches the disk before the name moves over the old file,
  // so that a power cut just after the rename cannot leave the target empty
  // on a file system that writes the rename first.
  if (kFlushesToDisk && !failure_ && ::fsync(fd) != 0) {
    fail("flushing it to the disk failed", systemReason(errno));
  }
  // The final fsync does not wait for a background flush still under way:
  // one after the other they would wait for the disk's cache twice. The
  // flushing thread uses the descriptor until it has ended, and a failure it
  // saw may be one the final fsync was no longer told of.
  if (const int error = state_->endBackgroundFlush(); error != 0) {
    fail("flushing it to the disk failed", systemReason(error));
  }
  if (::close(fd) != 0) fail("closing it failed", systemReason(errno));
  if (!failure_ && std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    fail("cannot put it in place", systemReason(errno));
  }
  if (failure_) {
    ::unlink(temporary_.c_str());
  } else if (kFlushesToDisk) {
    flushFolderOf(target_);
  }
  forgetFileToRemove(cleanupSlot_);
  cleanupSlot_ = -1;
  temporary_.clear();
  return failure_;
}

void AtomicFile::discard() {
  if (mover_.joinable()) mover_.join();
  if (state_->descriptor < 0) return;
  state_->backgroundFlush.reset();
  ::close(state_->descriptor);
  state_->descriptor = -1;
  ::unlink(temporary_.c_str());
  forgetFileToRemove(cleanupSlot_);
  cleanupSlot_ = -1;
  temporary_.clear();
}

}  // namespace pixelvane
