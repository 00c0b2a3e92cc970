// Whether a Windows console belongs to this program alone, decided on what
// the system reports of it.
#pragma once

namespace pixelvane {

// The decision, on what the system reports: the number of processes
// attached to the console (GetConsoleProcessList; 0 when there is none),
// whether standard input is that console, and whether the console is a
// terminal of the system Wine runs on. Only a console of its own that a user
// can answer is held open; one shared with cmd, PowerShell or a script,
// input from a pipe or a file, or a terminal that outlives the program (it
// has only this program on it, as a window of its own would), never is.
bool consoleClosesWithProgram(unsigned long processesOnConsole, bool inputIsConsole,
                              bool hostTerminal = false);

}  // namespace pixelvane
