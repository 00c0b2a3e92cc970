// Running a piece of a test, or the real program, in a child process: for
// limits (address space, file size), dropped privileges and signals that
// must not touch the test runner itself.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

namespace pixelvane {

struct ChildResult {
  int rawStatus = 0;   // as from waitpid
  std::string output;  // what the child wrote to the pipe it was given

  bool exitedWith(int code) const { return WIFEXITED(rawStatus) && WEXITSTATUS(rawStatus) == code; }
  bool killedBy(int signalNumber) const {
    return WIFSIGNALED(rawStatus) && WTERMSIG(rawStatus) == signalNumber;
  }
};

// Reads a descriptor to its end.
inline std::string drain(int fd) {
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// Runs `body` in a forked child with the write end of a pipe; the child ends
// with the status `body` returns. Only async-signal-safe work is certain to
// be sound after fork in a threaded process; the test runner has one thread.
inline ChildResult runInChild(const std::function<int(int outFd)>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return {-1, "pipe failed"};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const int code = body(fds[1]);
    ::close(fds[1]);
    ::_exit(code);
  }
  ::close(fds[1]);
  ChildResult result;
  result.output = drain(fds[0]);
  ::close(fds[0]);
  ::waitpid(pid, &result.rawStatus, 0);
  return result;
}

inline void writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace pixelvane
