// A console window that Windows opened for this program alone, as when
// pictures are dropped onto the program in Explorer: it closes as soon as
// the program ends, taking the program's last words with it.
#pragma once

namespace pixelvane {

// True when this process has a console window of its own that a user can
// answer, which would close with the program and take its last lines with
// it. Always false outside Windows.
bool consoleWindowClosesWithProgram();

// Writes "Press Enter to close this window." and waits for a line of input.
void waitBeforeConsoleCloses();

}  // namespace pixelvane
