#include <pthread.h>
#include <sched.h>

#include <cstddef>

#include "thread_placement.h"

namespace pixelvane {

void keepOffCallersProcessor(std::thread& helper) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  const int processor = ::sched_getcpu();
  if (processor < 0 || processor >= CPU_SETSIZE) return;
  const auto here = static_cast<std::size_t>(processor);
  if (!CPU_ISSET(here, &allowed)) return;
  CPU_CLR(here, &allowed);
  if (CPU_COUNT(&allowed) == 0) return;
  // A failure leaves the thread where the system put it, which is correct,
  // only slower.
  static_cast<void>(::pthread_setaffinity_np(helper.native_handle(), sizeof allowed, &allowed));
}

}  // namespace pixelvane
