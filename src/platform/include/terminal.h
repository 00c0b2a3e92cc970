// The program's standard output and standard error, the one way all of its
// text reaches a terminal, a console, a pipe or a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "failure.h"

namespace pixelvane {

enum class StandardStream { Output, Error };

// True when the stream is a terminal or a console rather than a file or pipe.
bool isTerminal(StandardStream stream);

// The width in columns of the terminal or console window the stream shows
// in; 0 when it is on none, or the terminal does not tell.
std::size_t terminalColumns(StandardStream stream);

// Writes lines of UTF-8 text: on a Windows console as the characters they
// encode, whatever its code page; elsewhere as bytes. Returns why not all of
// it was written, or nothing when it was (or when the process has no such
// stream on Windows).
[[nodiscard]] std::optional<Failure> writeToStream(StandardStream stream, std::string_view utf8);

// Writes the bytes exactly as given, on a Windows console too, whose code
// page then decides what they show; a redirected stream holds the same bytes
// on every system (no LF to CR LF translation). Returns as writeToStream.
[[nodiscard]] std::optional<Failure> writeBytesToStream(StandardStream stream,
                                                        std::string_view bytes);

// Makes the terminal take colour escape sequences (24-bit colours among
// them) written with the text of the stream: POSIX terminals always do; a
// Windows console has its virtual terminal processing turned on. False where
// the console cannot take them (Windows before Windows 10). A stream that is
// no terminal takes the bytes as they are: true.
bool enableColourSequences(StandardStream stream);

// How this system's terminals take colours: escape sequences written with
// the text (POSIX terminals), or character attributes set on the console
// beside it (Windows).
enum class TerminalColours { EscapeSequences, ConsoleAttributes };
TerminalColours terminalColours();

// Text written to the stream after this call takes the colours of a console
// character attribute (see ConsoleDevice::setAttribute), where the system
// colours by attributes; elsewhere it does nothing.
void setConsoleAttribute(StandardStream stream, std::uint16_t attribute);

}  // namespace pixelvane
