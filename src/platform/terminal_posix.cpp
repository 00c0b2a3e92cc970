// Standard output and standard error on POSIX systems: file descriptors 1
// and 2, written as bytes; terminals take colours as escape sequences.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "terminal.h"

namespace pixelvane {

namespace {

int descriptorOf(StandardStream stream) {
  return stream == StandardStream::Output ? STDOUT_FILENO : STDERR_FILENO;
}

}  // namespace

bool isTerminal(StandardStream stream) { return ::isatty(descriptorOf(stream)) == 1; }

std::size_t terminalColumns(StandardStream stream) {
  winsize size{};
  if (::ioctl(descriptorOf(stream), TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

bool enableColourSequences(StandardStream) { return true; }

std::optional<Failure> writeBytesToStream(StandardStream stream, std::string_view bytes) {
  const int fd = descriptorOf(stream);
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes nothing without an error is a device that has
      // stopped taking data.
      const int error = n < 0 ? errno : EIO;
      return Failure{std::generic_category().message(error),
                     error == EPIPE ? FailureKind::ReaderGone : FailureKind::Other};
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return std::nullopt;
}

// A terminal here takes UTF-8 as it is.
std::optional<Failure> writeToStream(StandardStream stream, std::string_view utf8) {
  return writeBytesToStream(stream, utf8);
}

TerminalColours terminalColours() { return TerminalColours::EscapeSequences; }

void setConsoleAttribute(StandardStream, std::uint16_t) {}

}  // namespace pixelvane
