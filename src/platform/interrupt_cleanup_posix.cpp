// On POSIX systems the cleanup runs in the signal handler itself, so it uses
// only async-signal-safe calls on state prepared beforehand: the handler
// must not allocate. It then ends the process with the same signal, so the
// exit status still tells the parent what happened.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cstring>

#include "interrupt_cleanup.h"

namespace {

constexpr int handledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// The state the handler reads. It is written only while the handled signals
// are blocked, so the handler never sees half an update.
char pendingPath[4096];
volatile sig_atomic_t havePendingPath = 0;
char resetBytes[32];
volatile sig_atomic_t resetLength = 0;

void onInterrupt(int signalNumber) {
  if (havePendingPath != 0) ::unlink(pendingPath);
  if (resetLength != 0) {
    [[maybe_unused]] const ssize_t ignored =
        ::write(STDOUT_FILENO, resetBytes, static_cast<std::size_t>(resetLength));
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

void installInterruptCleanup(std::string_view reset, std::optional<std::uint16_t>) {
  // The handler cannot allocate, so the bytes live in a fixed buffer; reset
  // sequences are a few bytes long.
  assert(reset.size() < sizeof resetBytes && "a colour reset is a short escape sequence");
  {
    const SignalsBlocked blocked;
    const std::size_t kept = std::min(reset.size(), sizeof resetBytes);
    std::copy_n(reset.begin(), kept, resetBytes);
    resetLength = static_cast<sig_atomic_t>(kept);
  }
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
