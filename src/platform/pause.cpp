#include "pause.h"

#ifdef _WIN32
#include <windows.h>

void pauseFor(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }
#else
#include <chrono>
#include <thread>

void pauseFor(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
#endif
