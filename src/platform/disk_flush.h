// Whether a file is flushed to the disk before it moves into place: always,
// except in a build made to measure what the flush costs
// (-DPIXELVANE_DISK_FLUSH=OFF), whose files a power cut may lose.
#pragma once

namespace pixelvane {

// The build gives PIXELVANE_FLUSHES_TO_DISK as 1 or 0.
inline constexpr bool kFlushesToDisk = PIXELVANE_FLUSHES_TO_DISK != 0;

}  // namespace pixelvane
