/*
 * Gathers from Windows the facts consoleClosesWithProgram decides on.
 */
#include <windows.h>

#include "console_ownership.h"
#include "console_window.h"
#include "windows_console.h"

namespace pixelvane {

bool consoleWindowClosesWithProgram() {
  DWORD processes[2];
  // With three processes attached this returns 3, though the array holds two.
  const DWORD count = GetConsoleProcessList(processes, 2);
  return consoleClosesWithProgram(count, isConsole(GetStdHandle(STD_INPUT_HANDLE)));
}

}  // namespace pixelvane
