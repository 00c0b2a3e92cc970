#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "atomic_file.h"
#include "file_names.h"
#include "interrupt_cleanup.h"

bool AtomicFile::create() {
  if (!namesAFile(target_)) {
    failed_ = true;
    return false;
  }
  // Interrupts wait until the new file is remembered for removal, so that
  // none can leave it behind.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &previous);
  const auto processId = static_cast<unsigned long>(::getpid());
  for (int attempt = 0; attempt < attemptsAtAName && descriptor_ < 0; ++attempt) {
    const std::filesystem::path candidate = temporaryNameFor(processId, attempt);
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      descriptor_ = fd;
      temporary_ = candidate;
      rememberFileToRemove(temporary_);
    } else if (errno != EEXIST) {
      break;
    }
  }
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
  failed_ = descriptor_ < 0;
  return !failed_;
}

bool AtomicFile::write(const char* data, std::size_t size) {
  while (!failed_ && size > 0) {
    const ssize_t n = ::write(descriptor_, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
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
  if (!failed_ && ::fsync(fd) != 0) failed_ = true;
  if (::close(fd) != 0) failed_ = true;
  if (!failed_ && std::rename(temporary_.c_str(), target_.c_str()) != 0) failed_ = true;
  if (failed_) {
    ::unlink(temporary_.c_str());
  }
  forgetFileToRemove();
  temporary_.clear();
  return !failed_;
}

void AtomicFile::discard() {
  if (descriptor_ < 0) return;
  ::close(descriptor_);
  descriptor_ = -1;
  ::unlink(temporary_.c_str());
  forgetFileToRemove();
  temporary_.clear();
}
