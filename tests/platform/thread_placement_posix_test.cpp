// A helper thread started on a processor of its own: placed on the slot-th
// processor after its home among those the process may use, and free to
// run on all of them once it runs its work.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <future>
#include <thread>
#include <vector>

#include "thread_placement.h"

namespace pixelvane {

namespace {

cpu_set_t processSet() {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(::sched_getaffinity(0, sizeof set, &set), 0);
  return set;
}

std::vector<int> processorsOf(const cpu_set_t& set) {
  std::vector<int> processors;
  for (int n = 0; n < CPU_SETSIZE; ++n) {
    if (CPU_ISSET(static_cast<std::size_t>(n), &set)) processors.push_back(n);
  }
  return processors;
}

TEST(ThreadPlacement, AHelperStartsOnTheSlotsProcessorAfterItsHome) {
  const std::vector<int> processors = processorsOf(processSet());
  const auto count = static_cast<int>(processors.size());
  if (count < 2) GTEST_SKIP() << "one processor: nothing to place";
  const int home = processors[1];
  struct Case {
    int slot;
    int expected;  // index into processors
  };
  // Counted on from the home, round from the last processor to the first,
  // and back to the home itself after all of them.
  const std::vector<Case> cases = {
      {1, 2 % count}, {count - 1, 0}, {count, 1}, {count + 2, 3 % count}};
  for (const Case& c : cases) {
    std::promise<void> done;
    std::thread helper([ended = done.get_future()]() mutable { ended.wait(); });
    placement_detail::startAt(helper.native_handle(), {home, c.slot});
    cpu_set_t placed;
    CPU_ZERO(&placed);
    EXPECT_EQ(::pthread_getaffinity_np(helper.native_handle(), sizeof placed, &placed), 0);
    done.set_value();
    helper.join();
    EXPECT_EQ(processorsOf(placed),
              std::vector<int>{processors[static_cast<std::size_t>(c.expected)]})
        << "slot " << c.slot;
  }
}

TEST(ThreadPlacement, AHelperRunsItsWorkFreeToMoveAnywhereTheProcessMay) {
  const cpu_set_t process = processSet();
  for (const int slot : {1, 2, 5}) {
    cpu_set_t during;
    CPU_ZERO(&during);
    int ran = 0;
    std::thread helper = startHelper<std::thread>({-1, slot}, [&] {
      ran = 1;
      EXPECT_EQ(::sched_getaffinity(0, sizeof during, &during), 0);
    });
    helper.join();
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(CPU_EQUAL(&during, &process)) << "slot " << slot;
  }
}

// A thread that may run on two processors only sees two to use.
TEST(ThreadPlacement, TheUsableProcessorsAreThoseTheThreadMayRunOn) {
  const std::vector<int> processors = processorsOf(processSet());
  EXPECT_EQ(usableProcessors(), processors.size());
  if (processors.size() < 3) GTEST_SKIP() << "too few processors to narrow";
  unsigned seen = 0;
  std::thread narrowed([&] {
    cpu_set_t two;
    CPU_ZERO(&two);
    CPU_SET(static_cast<std::size_t>(processors[0]), &two);
    CPU_SET(static_cast<std::size_t>(processors[2]), &two);
    ASSERT_EQ(::sched_setaffinity(0, sizeof two, &two), 0);
    seen = usableProcessors();
  });
  narrowed.join();
  EXPECT_EQ(seen, 2u);
}

}  // namespace

}  // namespace pixelvane
