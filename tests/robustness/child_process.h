// Running a piece of a test, or the real program, in a child process: for
// limits (address space, file size), dropped privileges and signals that
// must not touch the test runner itself.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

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

// Starts the real program in `dir` with the arguments, its standard output
// and standard error on the given descriptors and SIGPIPE at its default, as
// a shell starts it (a test runner may have SIGPIPE ignored, which the
// program would inherit).
inline pid_t startProgramWith(const std::filesystem::path& dir,
                              const std::vector<std::string>& arguments, int out, int err) {
  std::vector<std::string> copies = arguments;
  std::vector<char*> argv;
  std::string program = PIXELVANE_PROGRAM;
  argv.push_back(program.data());
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

// A child that is waited for a bounded time.
struct BoundedChild {
  bool inTime = false;  // false: it was killed when the time was up
  int rawStatus = 0;    // as from waitpid
  std::string output;   // what it wrote to the descriptor read
};

// Reads `fd` until its end and waits for the child `pid`, both for at most
// `limit` in all; a child still running then is killed with SIGKILL.
inline BoundedChild finishWithin(pid_t pid, int fd, std::chrono::seconds limit) {
  BoundedChild result;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const auto msLeft = [&] {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
  };
  char buffer[65536];
  for (bool open = fd >= 0; open && msLeft() > 0;) {
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, msLeft());
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) break;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) open = false;
    if (n > 0) result.output.append(buffer, static_cast<std::size_t>(n));
  }
  for (;;) {
    const pid_t got = ::waitpid(pid, &result.rawStatus, WNOHANG);
    if (got == pid) {
      result.inTime = true;
      return result;
    }
    if (got < 0 && errno != EINTR) return result;
    if (msLeft() <= 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::kill(pid, SIGKILL);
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
