// What an interrupt (Ctrl+C, a termination request, a closed terminal or
// console window) must tidy up before the program ends: the temporary file
// of every script still being written, and the console's colours.
#pragma once

#include <cstddef>
#include <filesystem>

// Installs the handlers. `restoreColours` says whether the console's own
// colours must be put back on the way out.
void installInterruptCleanup(bool restoreColours);

// The cleanup keeps a fixed table of the temporary files being written, one
// slot for each; the converter never writes more files at once than this.
inline constexpr std::size_t maxFilesToRemove = 256;

// Claims a slot before a temporary file is created. Returns the slot, or -1
// when every slot is taken or the program is already being stopped: then no
// file may be created.
int claimFileToRemove();
// The file at `path` now exists; an interrupt removes it until the slot is
// released.
void rememberFileToRemove(int slot, const std::filesystem::path& path);
// Releases the slot: its file is gone or has become the finished script.
void forgetFileToRemove(int slot);
