/*
 * Blocks only the calling thread, for at least the milliseconds asked.
 */
#include <chrono>
#include <thread>

#include "pause.h"

namespace pixelvane {

void pauseFor(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace pixelvane
