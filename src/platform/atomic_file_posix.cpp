#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include "atomic_file.h"
#include "file_names.h"
#include "interrupt_cleanup.h"

namespace {

std::string systemReason(int error) { return std::generic_category().message(error); }

}  // namespace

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
    for (int attempt = 0; attempt < attemptsAtAName && descriptor_ < 0; ++attempt) {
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
  }
  return !failed_;
}

bool AtomicFile::commit() {
  if (descriptor_ < 0) return false;
  const int fd = descriptor_;
  descriptor_ = -1;
  // The content reaches the disk before the name moves over the old file,
  // so that a power cut just after the rename cannot leave the target empty
  // on a file system that writes the rename first.
  if (!failed_ && ::fsync(fd) != 0) fail("flushing it to the disk failed", systemReason(errno));
  if (::close(fd) != 0) fail("closing it failed", systemReason(errno));
  if (!failed_ && std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    fail("cannot put it in place", systemReason(errno));
  }
  if (failed_) {
    ::unlink(temporary_.c_str());
  }
  forgetFileToRemove(cleanupSlot_);
  cleanupSlot_ = -1;
  temporary_.clear();
  return !failed_;
}

void AtomicFile::discard() {
  if (descriptor_ < 0) return;
  ::close(descriptor_);
  descriptor_ = -1;
  ::unlink(temporary_.c_str());
  forgetFileToRemove(cleanupSlot_);
  cleanupSlot_ = -1;
  temporary_.clear();
}
