// A helper thread kept off its creator's processor: it may run on every
// processor the process may use but that one, and on all of them where the
// process has only one.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <future>
#include <thread>

#include "thread_placement.h"

namespace pixelvane {

namespace {

cpu_set_t affinityOf(std::thread& thread) {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(::pthread_getaffinity_np(thread.native_handle(), sizeof set, &set), 0);
  return set;
}

TEST(ThreadPlacement, TheHelperMayRunEverywhereButOnItsCreatorsProcessor) {
  cpu_set_t process;
  CPU_ZERO(&process);
  ASSERT_EQ(::sched_getaffinity(0, sizeof process, &process), 0);
  std::promise<void> done;
  std::thread helper([ended = done.get_future()]() mutable { ended.wait(); });
  keepOffCallersProcessor(helper);
  const cpu_set_t placed = affinityOf(helper);
  done.set_value();
  helper.join();

  cpu_set_t outside;
  CPU_ZERO(&outside);
  CPU_XOR(&outside, &placed, &process);
  CPU_AND(&outside, &outside, &placed);
  EXPECT_EQ(CPU_COUNT(&outside), 0) << "a processor the process may not use";
  if (CPU_COUNT(&process) == 1) {
    EXPECT_TRUE(CPU_EQUAL(&placed, &process)) << "the only processor taken away";
  } else {
    EXPECT_EQ(CPU_COUNT(&placed), CPU_COUNT(&process) - 1);
  }
}

}  // namespace

}  // namespace pixelvane
