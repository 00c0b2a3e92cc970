// Where the command line writes each picture's script, and the check that
// no two pictures of one run would write the same file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

namespace pixelvane {

// The script of `picture`: named after it with its extension, if any,
// replaced by ".cfg" (maps/pic.bmp gives maps/pic.cfg, PIC.BMP gives PIC.cfg,
// art gives art.cfg), beside it or in `outputDir` when that is not empty.
std::filesystem::path scriptPathFor(const std::filesystem::path& picture,
                                    const std::filesystem::path& outputDir);

// The script of a picture read from a pipe (a named pipe, or /dev/fd/63 from
// a shell's <(...)): named after it the same way, in `outputDir`, or in the
// working folder when that is empty, since a pipe's own folder is seldom one
// to write in (/dev/fd/63 gives 63.cfg).
std::filesystem::path streamScriptPathFor(const std::filesystem::path& picture,
                                          const std::filesystem::path& outputDir);

// The kinds of file a run writes for a picture.
enum class OutputKind { Script, Preview };

// A file a run would write, for the picture at `picture`.
struct RunOutput {
  std::filesystem::path path;
  std::size_t picture;
  OutputKind kind = OutputKind::Script;
};

// Two pictures of a run whose files would collide.
struct NameClash {
  std::size_t first;   // the picture whose file it is
  std::size_t second;  // the other picture
  // True when `first`'s file would be the picture `second` itself, false
  // when both pictures would write the same file.
  bool replacesPicture;
  OutputKind kind = OutputKind::Script;  // the kind of `first`'s file
  std::filesystem::path path;            // the file both would write, or the picture
};

// The first collision in the order the pictures were given: a script that
// another picture would also write, or that is one of the pictures. Paths
// that name the same file count as the same (see sameFileKey), so on Windows
// names that differ only in case collide.
std::optional<NameClash> findNameClash(const std::vector<std::filesystem::path>& pictures,
                                       const std::vector<std::filesystem::path>& scripts);

// The same for every file of the run, scripts and previews alike, in the
// order of `outputs`: a file that another picture's file would also be, or
// that is one of the pictures.
std::optional<NameClash> findNameClash(const std::vector<std::filesystem::path>& pictures,
                                       const std::vector<RunOutput>& outputs);

}  // namespace pixelvane
