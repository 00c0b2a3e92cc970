/*
 * Blocks the calling thread for a number of milliseconds, through Sleep on Windows and the
 * standard library elsewhere.
 */
#include "pause.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <chrono>
#include <thread>
#endif

namespace pixelvane {

#ifdef _WIN32
void pauseFor(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }
#else
void pauseFor(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
#endif

}  // namespace pixelvane
