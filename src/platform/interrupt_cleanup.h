// What an interrupt (Ctrl+C, a termination request, a closed terminal or
// console window) must tidy up before the program ends: the temporary file
// of a script being written, and the console's colours.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

// Installs the handlers. On the way out they put the console's colours back
// as its owner says: POSIX systems write `resetBytes` (a terminal's reset
// sequence, at most 31 bytes) to standard output, Windows sets
// `resetAttribute` on its console. Empty bytes and no attribute: the
// colours never changed, nothing is put back.
void installInterruptCleanup(std::string_view resetBytes,
                             std::optional<std::uint16_t> resetAttribute);

// The temporary file an interrupt must remove, until forgotten.
void rememberFileToRemove(const std::filesystem::path& path);
void forgetFileToRemove();
