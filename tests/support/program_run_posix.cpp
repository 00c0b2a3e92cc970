// The POSIX half of the program runs: fork and exec, pipes or a
// pseudo-terminal, one poll loop for all of them, and a kill of the whole
// process group at the deadline.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "child_process.h"
#include "program_run.h"

extern char** environ;

namespace pixelvane {

namespace {

using Clock = std::chrono::steady_clock;

// A child process, its output descriptors and what they sent.
struct Child {
  pid_t pid = -1;
  int in = -1;  // the write end of its input, while there is input to send or keep open
  std::string pendingInput;
  bool closeInputWhenSent = true;
  int outputs[2] = {-1, -1};  // read ends: standard output (or the terminal), standard error
  std::string text[2];
  Clock::time_point deadline;
  std::chrono::milliseconds allowed{0};
  bool timedOut = false;
  bool reaped = false;
  int rawStatus = 0;
  std::string what;  // the program's name, for the deadline message

  bool outputOpen() const { return outputs[0] >= 0 || outputs[1] >= 0; }

  void closeInput() {
    if (in >= 0) ::close(in);
    in = -1;
    pendingInput.clear();
  }

  void closeOutput(int n) {
    ::close(outputs[n]);
    outputs[n] = -1;
  }

  // Kills the child's whole process group (a wrapper's program too).
  void killAtDeadline() {
    if (timedOut || reaped) return;
    timedOut = true;
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    ADD_FAILURE() << what << " was still running after "
                  << static_cast<double>(allowed.count()) / 1000
                  << " s and was killed (PIXELVANE_TEST_DEADLINE sets the limit in seconds)";
  }

  // One poll over the outputs and the input still to send, waiting until
  // `until` at most; whatever is ready is read or written.
  void step(Clock::time_point until) {
    if (!timedOut && Clock::now() >= deadline) killAtDeadline();
    pollfd fds[3];
    int count = 0;
    int which[3];
    for (int n = 0; n < 2; ++n) {
      if (outputs[n] < 0) continue;
      fds[count] = {outputs[n], POLLIN, 0};
      which[count++] = n;
    }
    if (in >= 0 && !pendingInput.empty()) {
      fds[count] = {in, POLLOUT, 0};
      which[count++] = 2;
    }
    if (count == 0) return;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::min(until, timedOut ? Clock::now() + std::chrono::seconds(5) : deadline) -
        Clock::now());
    const int ready = ::poll(fds, static_cast<nfds_t>(count),
                             static_cast<int>(std::max<long long>(0, left.count())));
    if (ready <= 0) return;
    for (int i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      if (which[i] == 2) {
        const ssize_t sent = ::write(in, pendingInput.data(), pendingInput.size());
        if (sent > 0) {
          pendingInput.erase(0, static_cast<std::size_t>(sent));
        } else if (errno != EINTR && errno != EAGAIN) {
          closeInput();  // the program has closed its input
        }
        if (pendingInput.empty() && closeInputWhenSent) closeInput();
        continue;
      }
      const int n = which[i];
      char buffer[65536];
      const ssize_t got = ::read(outputs[n], buffer, sizeof buffer);
      if (got > 0) {
        text[n].append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        closeOutput(n);  // a terminal reports EIO once the program has gone
      }
    }
  }

  // Reads to the end of the output, then reaps the child; both within the
  // deadline.
  void finish() {
    const auto grace = std::chrono::seconds(5);
    while (outputOpen()) {
      step(timedOut ? Clock::now() + grace : deadline);
      if (timedOut && Clock::now() >= deadline + grace) break;
    }
    for (int n = 0; n < 2; ++n) {
      if (outputs[n] >= 0) closeOutput(n);
    }
    closeInput();
    while (!reaped) {
      const pid_t done = ::waitpid(pid, &rawStatus, WNOHANG);
      if (done == pid || (done < 0 && errno != EINTR)) {
        reaped = true;
        break;
      }
      if (Clock::now() >= deadline) killAtDeadline();
      if (timedOut) {
        ::waitpid(pid, &rawStatus, 0);  // it was sent SIGKILL
        reaped = true;
        break;
      }
      ::usleep(1000);
    }
  }

  ProgramRun result() const {
    ProgramRun run;
    run.timedOut = timedOut;
    if (WIFEXITED(rawStatus) && !timedOut) run.status = WEXITSTATUS(rawStatus);
    if (WIFSIGNALED(rawStatus)) run.signal = WTERMSIG(rawStatus);
    run.out = text[0];
    run.err = text[1];
    return run;
  }
};

void setNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

void setCloseOnExec(int fd) { ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC); }

// A pipe whose two ends are not passed on to any program the test starts.
bool makePipe(int fds[2]) {
  if (::pipe(fds) != 0) return false;
  setCloseOnExec(fds[0]);
  setCloseOnExec(fds[1]);
  return true;
}

// Everything exec needs, made before the fork: after it, the child only
// calls async-signal-safe functions.
struct Command {
  std::vector<std::string> argv;
  std::vector<std::string> environment;
  std::vector<char*> argvPointers;
  std::vector<char*> environmentPointers;
};

std::string found(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string folders = path == nullptr ? "/usr/bin:/bin" : path;
  for (std::size_t at = 0; at <= folders.size();) {
    const std::size_t end = std::min(folders.find(':', at), folders.size());
    std::string candidate = folders.substr(at, end - at) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return name;
}

Command commandFor(const ProgramSetup& setup) {
  Command command;
  command.argv = setup.wrapper;
  if (!command.argv.empty()) command.argv[0] = found(command.argv[0]);
  command.argv.emplace_back(programToStart(setup).string());
  command.argv.insert(command.argv.end(), setup.arguments.begin(), setup.arguments.end());

  std::vector<std::pair<std::string, std::optional<std::string>>> changes = setup.environment;
  if (setup.pauses == Pauses::Skipped) {
    // AddressSanitizer wants its own library first of all; the preloaded one
    // comes before it, which is harmless here.
    const auto given = std::find_if(changes.begin(), changes.end(), [](const auto& change) {
      return change.first == "ASAN_OPTIONS";
    });
    const char* inherited = std::getenv("ASAN_OPTIONS");
    std::string asan = given != changes.end() ? given->second.value_or("")
                       : inherited != nullptr ? inherited
                                              : "";
    changes.emplace_back("ASAN_OPTIONS", asan + ":verify_asan_link_order=0");
    const std::filesystem::path library =
        setup.noPausesLibrary.empty() ? builtNoPausesLibrary() : setup.noPausesLibrary;
    changes.emplace_back("LD_PRELOAD", library.string());
  }
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string entry = *variable;
    const std::string name = entry.substr(0, entry.find('='));
    const bool changed = std::any_of(changes.begin(), changes.end(),
                                     [&name](const auto& change) { return change.first == name; });
    if (!changed) command.environment.push_back(entry);
  }
  for (const auto& change : changes) {
    // Not a structured binding: clang 14 cannot capture one in a lambda.
    const std::string& name = change.first;
    std::erase_if(command.environment,
                  [&name](const std::string& entry) { return entry.starts_with(name + "="); });
    if (change.second) command.environment.push_back(name + "=" + *change.second);
  }
  for (std::string& argument : command.argv) command.argvPointers.push_back(argument.data());
  command.argvPointers.push_back(nullptr);
  for (std::string& entry : command.environment) {
    command.environmentPointers.push_back(entry.data());
  }
  command.environmentPointers.push_back(nullptr);
  return command;
}

// In the child, after the streams are in place: the folder, the default
// action for SIGPIPE (the test runner ignores it) and the program.
[[noreturn]] void execute(const ProgramSetup& setup, Command& command) {
  ::signal(SIGPIPE, SIG_DFL);
  if (!setup.dir.empty() && ::chdir(setup.dir.c_str()) != 0) ::_exit(126);
  ::execve(command.argvPointers[0], command.argvPointers.data(),
           command.environmentPointers.data());
  ::_exit(127);
}

void startOnATerminal(const ProgramSetup& setup, Command& command, Child& child) {
  int master = -1;
  int slave = -1;
  winsize size{};
  size.ws_row = 24;
  size.ws_col = setup.terminalColumns;
  if (::openpty(&master, &slave, nullptr, nullptr, setup.terminalColumns == 0 ? nullptr : &size) !=
      0) {
    ADD_FAILURE() << "openpty failed: " << std::strerror(errno);
    return;
  }
  setCloseOnExec(master);
  // Standard output apart from the terminal, when only standard error is on it.
  int out[2] = {-1, -1};
  const bool outputPiped = setup.output == Output::ErrorTerminal;
  if (outputPiped && !makePipe(out)) {
    ADD_FAILURE() << "pipe failed: " << std::strerror(errno);
    ::close(master);
    ::close(slave);
    return;
  }
  termios settings{};
  ::tcgetattr(slave, &settings);
  if (setup.output == Output::ExactTerminal || outputPiped) {
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ::tcsetattr(slave, TCSANOW, &settings);
  }
  child.pid = ::fork();
  if (child.pid == 0) {
    // login_tty makes a new session, so the group can be killed as one.
    if (::login_tty(slave) != 0) ::_exit(126);
    if (outputPiped) ::dup2(out[1], STDOUT_FILENO);
    execute(setup, command);
  }
  ::close(slave);
  if (out[1] >= 0) ::close(out[1]);
  if (child.pid < 0) {
    ::close(master);
    if (out[0] >= 0) ::close(out[0]);
    return;
  }
  // In canonical mode the end-of-input key at the start of a line ends the
  // input, as Ctrl+D does for a user.
  std::string typed = setup.input;
  if (setup.inputKind == Input::Text) typed += static_cast<char>(settings.c_cc[VEOF]);
  writeAll(master, typed);
  setNonBlocking(master);
  if (outputPiped) {
    setNonBlocking(out[0]);
    child.outputs[0] = out[0];
    child.outputs[1] = master;
  } else {
    child.outputs[0] = master;
  }
}

void startWithPipes(const ProgramSetup& setup, Command& command, Child& child) {
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  int err[2] = {-1, -1};
  const bool piped = setup.inputKind == Input::Text || setup.inputKind == Input::TextLeftOpen;
  const bool outputPiped = setup.output != Output::Descriptor;
  const bool errorsApart = setup.output != Output::Together;
  if ((piped && !makePipe(in)) || (outputPiped && !makePipe(out)) ||
      (errorsApart && !makePipe(err))) {
    ADD_FAILURE() << "pipe failed: " << std::strerror(errno);
    return;
  }
  // A reader that has gone before the start: the program only ever sees the
  // pipe without one.
  for (int* end : {setup.readerGone == ReaderGone::Output ? &out[0] : nullptr,
                   setup.readerGone == ReaderGone::Error ? &err[0] : nullptr}) {
    if (end == nullptr) continue;
    ::close(*end);
    *end = -1;
  }
  child.pid = ::fork();
  if (child.pid == 0) {
    ::setpgid(0, 0);  // its own process group, killed as one at the deadline
    if (piped) {
      ::dup2(in[0], STDIN_FILENO);
    } else if (setup.inputKind == Input::Descriptor) {
      ::dup2(setup.inputDescriptor, STDIN_FILENO);
    } else {
      ::close(STDIN_FILENO);
    }
    ::dup2(outputPiped ? out[1] : setup.outputDescriptor, STDOUT_FILENO);
    ::dup2(errorsApart ? err[1] : out[1], STDERR_FILENO);
    execute(setup, command);
  }
  if (child.pid > 0) ::setpgid(child.pid, child.pid);  // whichever of the two comes first
  for (const int fd : {in[0], out[1], err[1]}) {
    if (fd >= 0) ::close(fd);
  }
  child.in = in[1];
  child.outputs[0] = out[0];
  child.outputs[1] = err[0];
  for (const int fd : {in[1], out[0], err[0]}) {
    if (fd >= 0) setNonBlocking(fd);
  }
  if (piped) {
    child.pendingInput = setup.input;
    child.closeInputWhenSent = setup.inputKind == Input::Text;
    if (child.pendingInput.empty() && child.closeInputWhenSent) child.closeInput();
  }
  if (child.pid < 0) {
    ADD_FAILURE() << "fork failed: " << std::strerror(errno);
    child.closeInput();
    for (int n = 0; n < 2; ++n) {
      if (child.outputs[n] >= 0) child.closeOutput(n);
    }
  }
}

}  // namespace

std::filesystem::path builtNoPausesLibrary() {
  return std::filesystem::path(PIXELVANE_NO_PAUSES_LIBRARY);
}

struct RunningProgram::State {
  Child child;
};

RunningProgram::RunningProgram(const ProgramSetup& setup) : state_(std::make_unique<State>()) {
  // A program that ends without reading its input must not end the tests.
  ::signal(SIGPIPE, SIG_IGN);
  Child& child = state_->child;
  child.what = programToStart(setup).string();
  child.allowed = setup.deadline;
  child.deadline = Clock::now() + setup.deadline;
  const bool terminal = setup.output == Output::Terminal || setup.output == Output::ExactTerminal ||
                        setup.output == Output::ErrorTerminal;
  const bool noSuchPipe =
      (terminal && setup.readerGone != ReaderGone::None) ||
      (setup.output == Output::Descriptor && setup.readerGone == ReaderGone::Output) ||
      (setup.output == Output::Together && setup.readerGone == ReaderGone::Error);
  if (noSuchPipe ||
      (setup.output == Output::Descriptor && ::fcntl(setup.outputDescriptor, F_GETFD) < 0)) {
    ADD_FAILURE() << "this output needs a pipe or an open descriptor";
    child.reaped = true;
    return;
  }
  Command command = commandFor(setup);
  if (terminal) {
    startOnATerminal(setup, command, child);
  } else {
    startWithPipes(setup, command, child);
  }
  if (child.pid < 0) child.reaped = true;
}

RunningProgram::~RunningProgram() {
  Child& child = state_->child;
  if (!child.reaped) {
    ::kill(-child.pid, SIGKILL);
    ::kill(child.pid, SIGKILL);
    ::waitpid(child.pid, &child.rawStatus, 0);
  }
  child.closeInput();
  for (int n = 0; n < 2; ++n) {
    if (child.outputs[n] >= 0) child.closeOutput(n);
  }
}

long RunningProgram::id() const { return state_->child.pid; }

bool RunningProgram::read(std::chrono::milliseconds wait) {
  Child& child = state_->child;
  if (child.timedOut) return false;
  child.step(Clock::now() + wait);
  return child.outputOpen() && !child.timedOut;
}

const std::string& RunningProgram::out() const { return state_->child.text[0]; }

void RunningProgram::closeOutput() {
  Child& child = state_->child;
  if (child.outputs[0] >= 0) child.closeOutput(0);
}

ProgramRun RunningProgram::finish() {
  Child& child = state_->child;
  if (child.pid < 0) return {};
  child.finish();
  return child.result();
}

ProgramRun runInChild(const std::function<int(int outFd)>& body) {
  ::signal(SIGPIPE, SIG_IGN);
  Child child;
  child.what = "A test's child process";
  child.allowed = runDeadline();
  child.deadline = Clock::now() + child.allowed;
  int fds[2];
  if (!makePipe(fds)) {
    ADD_FAILURE() << "pipe failed: " << std::strerror(errno);
    return {};
  }
  child.pid = ::fork();
  if (child.pid == 0) {
    ::setpgid(0, 0);
    ::signal(SIGPIPE, SIG_DFL);
    ::close(fds[0]);
    const int code = body(fds[1]);
    ::close(fds[1]);
    ::_exit(code);
  }
  if (child.pid > 0) ::setpgid(child.pid, child.pid);
  ::close(fds[1]);
  if (child.pid < 0) {
    ::close(fds[0]);
    ADD_FAILURE() << "fork failed: " << std::strerror(errno);
    return {};
  }
  setNonBlocking(fds[0]);
  child.outputs[0] = fds[0];
  child.finish();
  return child.result();
}

void writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace pixelvane
