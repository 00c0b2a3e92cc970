// The data line of a script in a regular file, read in parts on every core.
//
// The line is cut at blanks into parts; a first pass counts each part's
// values and notes its brackets, the brackets of all parts are then checked
// in order against the rules the reader in order keeps, and a second pass
// parses each part's values into its own range of the picture. Only a plain,
// valid data line goes this way: anything else (a fault, a count that is no
// whole number of rows, more pixels than the limit, a file that changes)
// leaves the picture to the reader in order, which reads the whole line
// again and tells the fault's place and words as always.
#pragma once

#include <cstddef>
#include <cstdint>

#include "forward_reader.h"
#include "load_result.h"
#include "picture.h"
#include "script_detail.h"

namespace pixelvane::script_detail {

// How a data line is read in parts.
struct PartReading {
  // The fewest bytes of the line in a part: a line shorter than two parts
  // is read in order, as threads would not pay for it.
  std::size_t partBytes = std::size_t{1} << 20;
  // The bytes read at once into each thread's window (at least 64). 64 KiB
  // reads as fast as larger windows, and keeps the windows of all threads
  // together near the size of the reader's one buffer in order, so that
  // reading in parts takes no more memory at its peak than reading in order.
  std::size_t chunkBytes = std::size_t{1} << 16;
  // The threads at most; 0 for one per processor.
  unsigned threads = 0;
  // Set when the picture came from the parts.
  bool used = false;
};

// Reads the data line that starts at file offset `from`, and what follows
// it, into `picture`, with Alpha 0 everywhere when the head has no alpha
// line; true when it did. False, with nothing in `picture`, leaves the line
// to the reader in order.
bool readDataLineInParts(const FileRanges& file, std::uint64_t from, const ScriptHead& head,
                         std::uint64_t maxPixels, PartReading& how, Picture& picture);

// Reads the image script that `source` holds from offset 0, as
// readImageScript() does, reading its data line in parts as `how` says
// where `source` reads a file at offsets.
LoadResult readImageScript(ForwardReader& source, const LoadOptions& options, PartReading& how);

}  // namespace pixelvane::script_detail
