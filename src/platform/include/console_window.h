// A console window that Windows opened for this program alone, as when
// pictures are dropped onto the program in Explorer: it closes as soon as
// the program ends, taking the program's last words with it.
#pragma once

namespace pixelvane {

// The decision, on what the system reports: the number of processes
// attached to the console (GetConsoleProcessList; 0 when there is none) and
// whether standard input is that console. Only a console of its own that a
// user can answer is held open; one shared with cmd, PowerShell or a script,
// or input from a pipe or a file, never is.
bool consoleClosesWithProgram(unsigned long processesOnConsole, bool inputIsConsole);

// The decision for this process. Always false outside Windows.
bool consoleWindowClosesWithProgram();

// Writes "Press Enter to close this window." and waits for a line of input.
void waitBeforeConsoleCloses();

}  // namespace pixelvane
