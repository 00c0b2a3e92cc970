// On POSIX systems the cleanup runs in the signal handler itself, so it uses
// only async-signal-safe calls on state prepared beforehand: the handler
// must not allocate or take a lock. It then ends the process with the same
// signal, so the exit status still tells the parent what happened.
//
// Several threads may each be writing a file. Every file has a slot in a
// fixed table, and each slot's state is a lock-free atomic: the handler,
// which may run on any thread, claims each remembered slot before it reads
// the name, so no thread can rewrite the name under it. A thread creating a
// file blocks every signal meanwhile (see AtomicFile::create), so the
// handler, running elsewhere, may wait for that creation to end.
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cstring>

#include "files_to_remove.h"
#include "interrupt_cleanup.h"

namespace pixelvane {

namespace {

constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

enum SlotState : int {
  slotFree,      // no file
  slotCreating,  // its owner is creating a file; the name is being written
  slotArmed,     // the file exists under the name in the slot
  slotUnnamed,   // owned, but the name did not fit: nothing to remove
  slotRemoving,  // the handler has taken it over
};

struct Slot {
  std::atomic<int> state{slotFree};
  char path[4096]{};
};

static_assert(std::atomic<int>::is_always_lock_free);

// Every member starts at zero, so the table is initialised at compile time
// and lives in zero pages: a page of it is only touched once its slot is
// used, not the whole megabyte by a constructor at every start.
constinit std::array<Slot, kMaxFilesToRemove> slots;
constinit std::atomic<int> stopping{0};
// The colour reset the handler writes, set before the handlers are
// installed and only while the handled signals are blocked, so that a
// handler never sees half an update.
char resetBytes[32];
volatile sig_atomic_t resetLength = 0;

void waitBriefly() {
  const timespec step{0, 100000};  // 0.1 ms
  ::nanosleep(&step, nullptr);
}

void removeRememberedFiles() {
  for (Slot& slot : slots) {
    for (;;) {
      int state = slot.state.load();
      if (state == slotCreating) {
        waitBriefly();
        continue;
      }
      if (state != slotArmed) break;
      if (slot.state.compare_exchange_strong(state, slotRemoving)) {
        ::unlink(slot.path);
        break;
      }
    }
  }
}

void onInterrupt(int signalNumber) {
  if (stopping.exchange(1) != 0) {
    // Another thread's handler is already tidying up and will end the process.
    for (;;) ::pause();
  }
  removeRememberedFiles();
  if (resetLength != 0) {
    [[maybe_unused]] const ssize_t ignored =
        ::write(STDOUT_FILENO, resetBytes, static_cast<std::size_t>(resetLength));
  }
  ::signal(signalNumber, SIG_DFL);
  ::raise(signalNumber);
}

}  // namespace

void installInterruptCleanup(std::string_view reset, std::optional<std::uint16_t>) {
  // The handler cannot allocate, so the bytes live in a fixed buffer; reset
  // sequences are a few bytes long.
  assert(reset.size() < sizeof resetBytes && "a colour reset is a short escape sequence");
  sigset_t blocked;
  sigset_t previous;
  sigemptyset(&blocked);
  for (const int s : kHandledSignals) sigaddset(&blocked, s);
  ::pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  const std::size_t kept = std::min(reset.size(), sizeof resetBytes);
  std::copy_n(reset.begin(), kept, resetBytes);
  resetLength = static_cast<sig_atomic_t>(kept);
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  for (const int s : kHandledSignals) sigaddset(&action.sa_mask, s);
  for (const int s : kHandledSignals) ::sigaction(s, &action, nullptr);
}

void ignoreBrokenPipeSignal() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGPIPE, &action, nullptr);
}

int claimFileToRemove() {
  for (std::size_t n = 0; n < slots.size(); ++n) {
    int expected = slotFree;
    if (!slots[n].state.compare_exchange_strong(expected, slotCreating)) continue;
    // The handler raises the flag before it looks at the slots, and a claim
    // marks its slot before it looks at the flag: one of the two always sees
    // the other.
    if (stopping.load() != 0) {
      slots[n].state.store(slotFree);
      return -1;
    }
    return static_cast<int>(n);
  }
  return -1;
}

void rememberFileToRemove(int slot, const std::filesystem::path& path) {
  Slot& entry = slots[static_cast<std::size_t>(slot)];
  const std::string& native = path.native();
  if (native.size() >= sizeof entry.path) {  // longer than any name the system opens
    entry.state.store(slotUnnamed);
    return;
  }
  std::memcpy(entry.path, native.c_str(), native.size() + 1);
  entry.state.store(slotArmed);
}

void forgetFileToRemove(int slot) {
  Slot& entry = slots[static_cast<std::size_t>(slot)];
  int state = entry.state.load();
  // A slot the handler has taken over stays its own until the process ends.
  while ((state == slotArmed || state == slotCreating || state == slotUnnamed) &&
         !entry.state.compare_exchange_weak(state, slotFree)) {
  }
}

}  // namespace pixelvane
