// File names as the user typed them, turned into paths the system opens.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "failure.h"

namespace pixelvane {

// On Windows a typed name is UTF-8, as TypedInput hands it on; on other
// systems it is used byte for byte.
std::filesystem::path pathFromTyped(const std::string& typed);

// A name given on the command line, as UTF-8 on Windows (see
// command_line_arguments.h) and as bytes elsewhere.
std::filesystem::path pathFromArgument(const std::string& argument);

// A path as text for messages: UTF-8 on Windows, its own bytes elsewhere.
std::string displayName(const std::filesystem::path& path);

// A name (UTF-8 on Windows, bytes elsewhere) as a user types it for one
// argument at this system's shell: as it is when it holds only letters,
// digits, letters outside ASCII and characters no shell gives a meaning
// (". / _ -", and ": \\" on Windows, "+ , = @ %" elsewhere); otherwise in
// the quotes that take it as it is: double quotes on Windows (whose names
// hold none), single quotes elsewhere, a quote inside given as '\''.
std::string commandLineWord(const std::string& name);

// A key that two paths share when they name the same file: the folder part
// resolved as far as it exists (links, "." and ".."), and on Windows, whose
// file systems ignore case, in capitals.
std::filesystem::path::string_type sameFileKey(const std::filesystem::path& path);

// False for paths the system cannot take as they are: empty ones, and ones
// holding a NUL character (the system would stop reading the name there).
bool namesAFile(const std::filesystem::path& path);

// Whether `path` opens as a regular file (following symbolic links): the
// one check of a name for reading, made by opening it as OpenedFile does
// (opened_file.h). A named pipe is refused here: looking at it would use up
// its bytes. Returns why a name does not open as a picture file, in words:
// the system's own, or what the name is instead of a file ("it is a
// folder", "it is not a regular file"), with NotFound when nothing is there
// under that name or its folder is missing; nothing on a path that opens.
[[nodiscard]] std::optional<Failure> whyNotReadable(const std::filesystem::path& path);
bool canOpenForReading(const std::filesystem::path& path);

}  // namespace pixelvane
