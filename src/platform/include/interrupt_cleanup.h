// What an interrupt (Ctrl+C, a termination request, a closed terminal or
// console window) must tidy up before the program ends: the temporary file
// of every script still being written, and the console's colours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pixelvane {

// Installs the handlers. On the way out they put the console's colours back
// as its owner says: POSIX systems write `resetBytes` (a terminal's reset
// sequence, at most 31 bytes) to standard output, Windows sets
// `resetAttribute` on its console. Empty bytes and no attribute: the
// colours never changed, nothing is put back.
void installInterruptCleanup(std::string_view resetBytes,
                             std::optional<std::uint16_t> resetAttribute);

// For the command line, after installInterruptCleanup: a pipe whose reader
// has gone fails the write to it (EPIPE), which the program reports before
// it ends cleanly, instead of stopping the process as an interrupt does.
// Windows has no such signal; its writes fail on their own.
void ignoreBrokenPipeSignal();

// The cleanup keeps a fixed table of the temporary files being written, one
// slot for each; the converter never writes more files at once than this.
inline constexpr std::size_t kMaxFilesToRemove = 256;

}  // namespace pixelvane
