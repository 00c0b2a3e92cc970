// The one way in for every picture file: the first bytes tell its format,
// and the reader of that format makes the picture: BMP for "BM", PNG, JPEG
// for FF D8 FF, GIF for "GIF87a" and "GIF89a", WebP for "RIFF" and "WEBP",
// the script reader for a file that starts like an image script (an echo
// line or "imgwidth").
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>

#include "load_result.h"
#include "row_source.h"

namespace pixelvane {

// Loads the picture that the bytes of `in` hold, read forward only, so pipes
// do as well as files. An empty file is refused as EmptyFile, a file no
// reader knows as NotAPicture.
LoadResult loadPicture(std::istream& in, const LoadOptions& options = {});

// The same for a file, opened as OpenedFile opens it (a named pipe is read as
// a stream); CannotOpen when it does not open.
LoadResult loadPictureFile(const std::filesystem::path& name, const LoadOptions& options = {});

// The load of loadPictureFile(), with the rows handed over as they are
// decoded where the file's reader can: a regular file holding an upright
// JPEG picture, a PNG picture without alpha and interlacing, an
// uncompressed bitmap that holds all of its rows, or an image script whose
// data line is read in parts. Every other file gives the whole load's
// result.
OpenedRows openPictureRows(const std::filesystem::path& name, const LoadOptions& options = {});

// The size a picture's headers announce, read from the start of `in`
// without decoding anything (a JPEG's turned as its Exif block says); 0 x 0
// when they describe no picture a load would accept, and for an image
// script, whose height only its last value tells. For sizing work before
// the loads.
AnnouncedSize announcedSize(std::istream& in, const LoadOptions& options = {});

// The pixels of announcedSize().
std::uint64_t announcedPixels(std::istream& in, const LoadOptions& options = {});

// True when the bytes of `in` start like an image script, which the script
// reader reads back into its picture.
bool holdsImageScript(std::istream& in);

}  // namespace pixelvane
