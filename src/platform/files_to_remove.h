// The atomic file's side of the interrupt cleanup: each temporary file takes
// a slot of the cleanup's table (kMaxFilesToRemove of them) while it exists.
#pragma once

#include <filesystem>

namespace pixelvane {

// Claims a slot before a temporary file is created. Returns the slot, or -1
// when every slot is taken or the program is already being stopped: then no
// file may be created.
int claimFileToRemove();
// The file at `path` now exists; an interrupt removes it until the slot is
// released.
void rememberFileToRemove(int slot, const std::filesystem::path& path);
// Releases the slot: its file is gone or has become the finished script.
void forgetFileToRemove(int slot);

}  // namespace pixelvane
