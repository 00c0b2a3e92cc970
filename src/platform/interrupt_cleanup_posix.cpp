// On POSIX systems the cleanup runs in the signal handler itself, so it uses
// only async-signal-safe calls on state prepared beforehand: the handler
// must not allocate. It then ends the process with the same signal, so the
// exit status still tells the parent what happened.
#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "ansi_terminal.h"
#include "interrupt_cleanup.h"

namespace {

constexpr int handledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// The state the handler reads. It is written only while the handled signals
// are blocked, so the handler never sees half an update.
char pendingPath[4096];
volatile sig_atomic_t havePendingPath = 0;
volatile sig_atomic_t restoreTerminal = 0;

void onInterrupt(int signalNumber) {
  if (havePendingPath != 0) ::unlink(pendingPath);
  if (restoreTerminal != 0) {
    [[maybe_unused]] const ssize_t ignored = ::write(STDOUT_FILENO, ansiReset, sizeof ansiReset - 1);
  }
  ::signal(signalNumber, SIG_DFL);
  ::raise(signalNumber);
}

class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int s : handledSignals) sigaddset(&blocked, s);
    ::sigprocmask(SIG_BLOCK, &blocked, &previous_);
  }
  ~SignalsBlocked() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace

void installInterruptCleanup(bool restoreColours) {
  restoreTerminal = restoreColours ? 1 : 0;
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  for (const int s : handledSignals) sigaddset(&action.sa_mask, s);
  for (const int s : handledSignals) ::sigaction(s, &action, nullptr);
}

void rememberFileToRemove(const std::filesystem::path& path) {
  const SignalsBlocked blocked;
  const std::string& native = path.native();
  if (native.size() >= sizeof pendingPath) {
    havePendingPath = 0;
    return;
  }
  std::memcpy(pendingPath, native.c_str(), native.size() + 1);
  havePendingPath = 1;
}

void forgetFileToRemove() {
  const SignalsBlocked blocked;
  havePendingPath = 0;
}
