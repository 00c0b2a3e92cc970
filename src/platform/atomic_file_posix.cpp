#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "atomic_file.h"
#include "file_names.h"
#include "interrupt_cleanup.h"

namespace pixelvane {

namespace {

// Each time this much more of the file has been written, a flush of it to
// the disk is asked for on the flushing thread, so that the disk works while
// the rest is converted and the final fsync waits only for the last stretch.
constexpr std::uint64_t kFlushStretch = std::uint64_t{32} << 20;

// Gives the file being written the permission bits of the file it is about
// to replace, so that a private script stays private. Only the permission
// bits: set-user-ID and the like belonged to the old file's owner. A new
// script keeps the mode it was created with.
void keepPermissionsOf(const std::filesystem::path& old, int fd) {
  struct stat status {};
  if (::stat(old.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return;
  // A file system without permission bits refuses; the script is written
  // all the same.
  static_cast<void>(::fchmod(fd, status.st_mode & 0777));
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

}  // namespace

// A flush writes the file's pages back and then waits for the disk to empty
// its own cache of them; on a virtual disk the second part can be most of
// the cost. Made on a thread of its own after each stretch, both happen while
// the conversion goes on, and the writing thread spends none of its time on
// the write-back. Asks that come while a flush is under way make one flush.
class AtomicFile::BackgroundFlush {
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

void AtomicFile::StopBackgroundFlush::operator()(BackgroundFlush* flush) const noexcept {
  delete flush;
}

void AtomicFile::flushInBackground() {
  if (!backgroundFlush_) {
    try {
      backgroundFlush_.reset(new BackgroundFlush(descriptor_));
    } catch (const std::system_error&) {
      return;  // no thread: the final fsync flushes it all
    }
  }
  backgroundFlush_->request();
}

void AtomicFile::endBackgroundFlush() {
  if (!backgroundFlush_) return;
  const int error = backgroundFlush_->finish();
  backgroundFlush_.reset();
  if (error != 0) fail("flushing it to the disk failed", systemReason(error));
}

bool AtomicFile::create() {
  if (!namesAFile(target_)) {
    fail("the name is empty or holds a NUL character", "");
    return false;
  }
  // Interrupts wait until the new file is remembered for removal, so that
  // none can leave it behind: this thread takes no signal meanwhile, and a
  // handler on another thread waits for the claimed slot to be filled.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &previous);
  cleanupSlot_ = claimFileToRemove();
  int error = 0;
  if (cleanupSlot_ >= 0) {
    const auto processId = static_cast<unsigned long>(::getpid());
    for (int attempt = 0; attempt < kAttemptsAtAName && descriptor_ < 0; ++attempt) {
      const std::filesystem::path candidate = temporaryNameFor(processId, attempt);
      const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      error = errno;
      if (fd >= 0) {
        descriptor_ = fd;
        temporary_ = candidate;
        rememberFileToRemove(cleanupSlot_, temporary_);
      } else if (error != EEXIST) {
        break;
      }
    }
    if (descriptor_ < 0) {
      forgetFileToRemove(cleanupSlot_);
      cleanupSlot_ = -1;
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (descriptor_ >= 0) return true;
  if (error == 0) {
    fail("too many files are being written at once, or the program is stopping", "");
  } else {
    fail("cannot create its temporary file", systemReason(error));
  }
  return false;
}

bool AtomicFile::write(const char* data, std::size_t size) {
  while (!failed_ && size > 0) {
    const ssize_t n = ::write(descriptor_, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fail("writing failed", n < 0 ? systemReason(errno) : "nothing was written");
      break;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    written_ += static_cast<std::uint64_t>(n);
  }
  if (kFlushesToDisk && !failed_ && written_ - writeBackFrom_ >= kFlushStretch) {
    flushInBackground();
    writeBackFrom_ = written_;
  }
  return !failed_;
}

bool AtomicFile::commit() {
  if (descriptor_ < 0) return false;
  const int fd = descriptor_;
  descriptor_ = -1;
  if (!failed_) keepPermissionsOf(target_, fd);
  // The content reaches the disk before the name moves over the old file,
  // so that a power cut just after the rename cannot leave the target empty
  // on a file system that writes the rename first.
  if (kFlushesToDisk && !failed_ && ::fsync(fd) != 0) {
    fail("flushing it to the disk failed", systemReason(errno));
  }
  // The final fsync does not wait for a background flush still under way:
  // one after the other they would wait for the disk's cache twice. The
  // flushing thread uses the descriptor until it has ended, and a failure it
  // saw may be one the final fsync was no longer told of.
  endBackgroundFlush();
  if (::close(fd) != 0) fail("closing it failed", systemReason(errno));
  if (!failed_ && std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    fail("cannot put it in place", systemReason(errno));
  }
  if (failed_) {
    ::unlink(temporary_.c_str());
  } else if (kFlushesToDisk) {
    flushFolderOf(target_);
  }
  forgetFileToRemove(cleanupSlot_);
  cleanupSlot_ = -1;
  temporary_.clear();
  return !failed_;
}

void AtomicFile::discard() {
  if (descriptor_ < 0) return;
  backgroundFlush_.reset();
  ::close(descriptor_);
  descriptor_ = -1;
  ::unlink(temporary_.c_str());
  forgetFileToRemove(cleanupSlot_);
  cleanupSlot_ = -1;
  temporary_.clear();
}

}  // namespace pixelvane
