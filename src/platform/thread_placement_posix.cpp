#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>

#include "thread_placement.h"

namespace pixelvane {

namespace {

// The processors thread `thread` (0: the caller) may run on; false where the
// system cannot tell.
bool allowedProcessors(pid_t thread, cpu_set_t& allowed) {
  CPU_ZERO(&allowed);
  return ::sched_getaffinity(thread, sizeof allowed, &allowed) == 0;
}

}  // namespace

int currentProcessor() { return ::sched_getcpu(); }

unsigned usableProcessors() {
  cpu_set_t allowed;
  if (allowedProcessors(0, allowed) && CPU_COUNT(&allowed) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&allowed));
  }
  return std::max(std::thread::hardware_concurrency(), 1u);
}

namespace placement_detail {

void startAt(std::thread::native_handle_type helper, HelperPlace place) {
  cpu_set_t allowed;
  if (!allowedProcessors(0, allowed)) return;
  const int processors = CPU_COUNT(&allowed);
  const int home = place.home >= 0 ? place.home : ::sched_getcpu();
  if (processors < 2 || home < 0 || home >= CPU_SETSIZE || place.slot < 0) return;
  int target = home;
  for (int passed = 0; passed < place.slot % processors;) {
    target = (target + 1) % CPU_SETSIZE;
    if (CPU_ISSET(static_cast<std::size_t>(target), &allowed)) ++passed;
  }
  if (!CPU_ISSET(static_cast<std::size_t>(target), &allowed)) return;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(static_cast<std::size_t>(target), &one);
  // A failure leaves the thread where the system put it, which is correct,
  // only slower.
  static_cast<void>(::pthread_setaffinity_np(helper, sizeof one, &one));
}

void freeToMove() {
  // The processors of the process's first thread, which no helper placing
  // ever narrows: those the process may use.
  cpu_set_t allowed;
  if (!allowedProcessors(::getpid(), allowed)) return;
  static_cast<void>(::sched_setaffinity(0, sizeof allowed, &allowed));
}

}  // namespace placement_detail

}  // namespace pixelvane
