#include <windows.h>

#include "console_ownership.h"
#include "console_window.h"
#include "windows_console.h"

namespace pixelvane {

namespace {

// Wine started from a terminal of the system it runs on gives the program a
// console on that terminal, with no other process on it, as a window of its
// own would have; but the window GetConsoleWindow names for it is never
// shown. Wine is told by the function its ntdll alone has. Windows itself
// cannot be asked so: the console of Windows Terminal has a window that is
// never shown either, also when it opened for a program dropped in Explorer.
bool onWinesHostTerminal() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (ntdll == nullptr || GetProcAddress(ntdll, "wine_get_version") == nullptr) return false;
  const HWND window = GetConsoleWindow();
  return window == nullptr || IsWindowVisible(window) == 0;
}

}  // namespace

bool consoleWindowClosesWithProgram() {
  DWORD processes[2];
  const DWORD count = GetConsoleProcessList(processes, 2);
  return consoleClosesWithProgram(count, isConsole(GetStdHandle(STD_INPUT_HANDLE)),
                                  count == 1 && onWinesHostTerminal());
}

}  // namespace pixelvane
