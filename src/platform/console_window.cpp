#include "console_window.h"

#include <iostream>
#include <string>

#include "standard_streams.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace pixelvane {

bool consoleClosesWithProgram(unsigned long processesOnConsole, bool inputIsConsole) {
  return processesOnConsole == 1 && inputIsConsole;
}

#ifdef _WIN32
bool consoleWindowClosesWithProgram() {
  DWORD processes[2];
  const DWORD count = GetConsoleProcessList(processes, 2);
  DWORD mode = 0;
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const bool inputIsConsole =
      input != nullptr && input != INVALID_HANDLE_VALUE && GetConsoleMode(input, &mode) != 0;
  return consoleClosesWithProgram(count, inputIsConsole);
}
#else
bool consoleWindowClosesWithProgram() { return false; }
#endif

void waitBeforeConsoleCloses() {
  writeToStream(StandardStream::output, "Press Enter to close this window.");
  std::string line;
  std::getline(std::cin, line);
}

}  // namespace pixelvane
