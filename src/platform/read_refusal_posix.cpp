// Why a name does not open for reading, as POSIX systems say it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "file_names.h"

namespace pixelvane {

// An empty refusal means that the file opened. The type is tested before the open, because opening
// a named pipe for reading without O_NONBLOCK would wait for a writer.
ReadRefusal whyNotReadable(const std::filesystem::path& path) {
  if (!namesAFile(path)) return {false, "the name is empty or holds a NUL character"};
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    const int error = errno;
    // The flag is true only for a name that leads nowhere: ENOTDIR means that a part before the
    // last is no folder.
    return {error == ENOENT || error == ENOTDIR, std::generic_category().message(error)};
  }
  if (S_ISDIR(status.st_mode)) return {false, "it is a folder"};
  if (!S_ISREG(status.st_mode)) return {false, "it is not a regular file"};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {false, std::generic_category().message(errno)};
  ::close(fd);
  return {};
}

}  // namespace pixelvane
