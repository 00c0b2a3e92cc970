// The reader of image scripts: it reads a script back into the picture it
// holds, so that a script converts, scales and previews like any picture.
//
// Read: an optional echo line, "imgwidth = N", an optional "drawalpha = 1"
// and the data line "imgdata = " with its values as one bracketed block,
// as a concat of blocks or as concats nested in a concat: every form a
// script is written in. Lines end in LF or CR LF; any run of spaces and tabs
// may stand between the values, brackets and the '=' of a line.
// Values: four a pixel, red, green, blue and alpha, row after row from the
// top; the height is the number of values over four times the width. The
// alpha values are kept when the script has the alpha line; without it the
// game ignores them, and so every pixel gets Alpha 0.
// Refused, each with its own result and a line that names the line of the
// script and the byte in it (both counted from 1): a value over 255 or not a
// number, a count of values that is no whole number of rows, no width or a
// width of 0, a data line cut before its closing bracket, brackets of no form
// a script has, an unknown line, more pixels than the load's limit.
//
// The text is read in a window of fixed size and never held whole; the
// pixel memory grows with the values read, at most up to the load's limit.
// Where `source` reads a regular file at offsets, the data line is read in
// parts on every core, each thread with a window of its own, into pixel
// memory of the size the parts have counted; any fault sends the script to
// the reading in order, which tells it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "forward_reader.h"
#include "load_result.h"
#include "row_source.h"

namespace pixelvane {

// The bytes that tell an image script by its start: "imgwidth" and the
// character after it.
inline constexpr std::size_t kScriptSignatureBytes = 9;

// True when `head`, the first bytes of a file, start like an image script:
// with an echo line or the width line.
bool startsImageScript(std::span<const std::uint8_t> head);

// Loads the image script that `source` holds from offset 0; its first bytes
// must pass startsImageScript().
LoadResult readImageScript(ForwardReader& source, const LoadOptions& options);

// The same script's rows, handed over as its data line is parsed in parts
// on every core, where `source` reads a regular file at offsets and the
// parts read its line: the writer may write the first rows while later
// parts are still being parsed. Otherwise the whole load's result. The rows
// read `source`, which must outlive them. A value the parts find past the
// first pass's checks (over 255, say), or a file that changed, is read in
// order again, so that the rows fail with the whole load's words or come
// from its picture.
OpenedRows readScriptRows(ForwardReader& source, const LoadOptions& options);

}  // namespace pixelvane
