// Where a helper thread runs, for two threads that hand work to each other.
#pragma once

#include <thread>

namespace pixelvane {

// Asks the system to run `helper` on any processor the process may use but
// the one the calling thread is on now, where there is another. A thread
// starts on its creator's processor, and while the two wake each other in
// turn the system may keep them there together for milliseconds, taking
// turns instead of running side by side. Nothing changes where the process
// has one processor, or the system cannot tell or cannot place threads.
void keepOffCallersProcessor(std::thread& helper);

}  // namespace pixelvane
