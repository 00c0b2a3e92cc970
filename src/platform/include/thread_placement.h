// Where a helper thread starts, for threads that hand work to each other.
#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <utility>

namespace pixelvane {

// The processor the calling thread runs on now; -1 where the system cannot
// tell.
int currentProcessor();

// The processors the process may run on (fewer than the machine has where
// it was started on some of them only); at least 1.
unsigned usableProcessors();

// Where a helper starts: on the `slot`-th processor after `home` among those
// the process may use, counting on from the last to the first. A home of -1
// is the processor the caller runs on as the helper is made.
struct HelperPlace {
  int home = -1;
  int slot = 1;
};

// The slots of a conversion's helpers, counted from the writer's
// processor: the rows read ahead, the drain of the script, a helper beside
// the writer (the form's look-ahead, the move of a file's bytes), and from
// there on the threads of a source that decodes on several.
namespace helper_slot {
inline constexpr int kRowsAhead = 1;
inline constexpr int kDrain = 2;
inline constexpr int kBesideWriter = 3;
inline constexpr int kSourceThreads = 3;
}  // namespace helper_slot

namespace placement_detail {
// Asks the system to start `helper`, made but not yet running its work, on
// the processor of `place` alone. Nothing changes where the process has one
// processor, or the system cannot tell or cannot place threads.
void startAt(std::thread::native_handle_type helper, HelperPlace place);
// A placed helper's first step: it may run on every processor the process
// may use again.
void freeToMove();
}  // namespace placement_detail

// Makes a thread of type Thread (std::thread or std::jthread) that runs
// `work`, started on the processor of `place` and free to move from there
// as soon as it runs. A thread made plainly starts on its creator's
// processor, and a thread that wakes another is mostly left beside it: the
// two then take turns there for milliseconds, while other processors are
// idle. Placing each of a conversion's threads on a processor of its own
// keeps them side by side from the start; set free, they still go where the
// system sends them after that. Throws what making a Thread throws.
template <typename Thread, typename Work>
Thread startHelper(HelperPlace place, Work work) {
  // Set free before it was placed, the helper would stay on one processor
  // for good: it waits for its placement first, which is mostly done
  // before it ever runs.
  auto placed = std::make_shared<std::atomic<bool>>(false);
  Thread helper([placed, work = std::move(work)]() mutable {
    placed->wait(false);
    placement_detail::freeToMove();
    work();
  });
  placement_detail::startAt(helper.native_handle(), place);
  placed->store(true);
  placed->notify_one();
  return helper;
}

}  // namespace pixelvane
