// What an interrupt (Ctrl+C, a termination request, a closed terminal or
// console window) must tidy up before the program ends: the temporary file
// of a script being written, and the console's colours.
#pragma once

#include <filesystem>

// Installs the handlers. `restoreColours` says whether the console's own
// colours must be put back on the way out.
void installInterruptCleanup(bool restoreColours);

// The temporary file an interrupt must remove, until forgotten.
void rememberFileToRemove(const std::filesystem::path& path);
void forgetFileToRemove();
