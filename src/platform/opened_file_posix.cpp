// Opening a picture on POSIX systems: without O_NONBLOCK, opening a named
// pipe would wait for a writer, so the open does not block, and the flag is
// cleared once the descriptor shows what it is.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <system_error>

#include "opened_file.h"

namespace pixelvane {

namespace {

class Descriptor final : public OpenedFile::Handle {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() override { ::close(fd_); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  std::size_t read(char* data, std::size_t size) override {
    for (;;) {
      const ssize_t got = ::read(fd_, data, size);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) return 0;
    }
  }

  bool seekTo(std::uint64_t offset) override {
    return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(-1);
  }

  std::size_t readAt(std::uint64_t offset, char* data, std::size_t size) override {
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
      return 0;
    }
    for (;;) {
      const ssize_t got = ::pread(fd_, data, size, static_cast<off_t>(offset));
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) return 0;
    }
  }

  std::uint64_t size() const override { return size_; }

  // A regular file's size, set once the descriptor shows what it is.
  void setSize(std::uint64_t size) { size_ = size; }

 private:
  int fd_;
  std::uint64_t size_ = 0;
};

Failure systemRefusal(int error) {
  const bool missing = error == ENOENT || error == ENOTDIR;
  return {std::generic_category().message(error),
          missing ? FailureKind::NotFound : FailureKind::Other};
}

}  // namespace

OpenedFile OpenedFile::open(const std::filesystem::path& path) {
  if (!namesAFile(path)) return OpenedFile(Failure{"the name is empty or holds a NUL character"});
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    // A folder opens for reading on some systems and not on others.
    if (error == EISDIR) return OpenedFile(Failure{"it is a folder"});
    return OpenedFile(systemRefusal(error));
  }
  auto handle = std::make_unique<Descriptor>(fd);
  struct stat status {};
  if (::fstat(fd, &status) != 0) return OpenedFile(systemRefusal(errno));
  if (S_ISDIR(status.st_mode)) return OpenedFile(Failure{"it is a folder"});
  const bool stream = S_ISFIFO(status.st_mode);
  if (!S_ISREG(status.st_mode) && !stream) return OpenedFile(Failure{"it is not a regular file"});
  // From here on a read waits for the writer's bytes, as on standard input.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    return OpenedFile(systemRefusal(errno));
  }
  if (!stream) handle->setSize(static_cast<std::uint64_t>(status.st_size));
  return OpenedFile(std::move(handle), stream);
}

}  // namespace pixelvane
