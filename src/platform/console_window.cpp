// What holding a console window open does alike on every system; whether
// this process's window closes with it is in console_window_posix.cpp and
// console_window_windows.cpp.
#include "console_window.h"
#include "console_ownership.h"

#include <iostream>
#include <string>

#include "terminal.h"

namespace pixelvane {

bool consoleClosesWithProgram(unsigned long processesOnConsole, bool inputIsConsole,
                              bool hostTerminal) {
  return processesOnConsole == 1 && inputIsConsole && !hostTerminal;
}

void waitBeforeConsoleCloses() {
  // A prompt that does not show changes nothing: the window still waits.
  static_cast<void>(writeToStream(StandardStream::Output, "Press Enter to close this window."));
  std::string line;
  std::getline(std::cin, line);
}

}  // namespace pixelvane
