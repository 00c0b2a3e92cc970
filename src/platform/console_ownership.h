// Whether a Windows console belongs to this program alone, decided on what
// the system reports of it.
#pragma once

namespace pixelvane {

// The decision, on what the system reports: the number of processes
// attached to the console (GetConsoleProcessList; 0 when there is none) and
// whether standard input is that console. Only a console of its own that a
// user can answer is held open; one shared with cmd, PowerShell or a script,
// or input from a pipe or a file, never is.
bool consoleClosesWithProgram(unsigned long processesOnConsole, bool inputIsConsole);

}  // namespace pixelvane
