// Standard output and standard error on Windows: text for a console goes in
// as characters, anything else as bytes through WriteFile; colours are the
// console's character attributes. Each handle is asked for afresh on every
// call, as the console API expects: it may change while the program runs.
#include <windows.h>

#include <string>

#include "terminal.h"
#include "windows_console.h"
#include "windows_error_text.h"
#include "windows_text.h"

namespace pixelvane {

namespace {

HANDLE handleOf(StandardStream stream) {
  return GetStdHandle(stream == StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

bool isHandle(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

Failure failureOf(DWORD error) {
  // A pipe whose reader is gone: Windows says ERROR_NO_DATA ("The pipe is
  // being closed") or ERROR_BROKEN_PIPE, Wine ERROR_PIPE_NOT_CONNECTED.
  const bool readerGone =
      error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED;
  return {windowsErrorText(error), readerGone ? FailureKind::ReaderGone : FailureKind::Other};
}

// A console shows characters, whatever its code page.
std::optional<Failure> writeCharacters(HANDLE console, std::string_view utf8) {
  const std::wstring wide = utf16FromUtf8(utf8);
  if (wide.empty()) return failureOf(GetLastError());
  DWORD written = 0;
  if (WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) ==
      0) {
    return failureOf(GetLastError());
  }
  return std::nullopt;
}

std::optional<Failure> writeBytes(HANDLE out, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD piece = bytes.size() > 0x10000 ? 0x10000 : static_cast<DWORD>(bytes.size());
    if (WriteFile(out, bytes.data(), piece, &written, nullptr) == 0) {
      return failureOf(GetLastError());
    }
    if (written == 0) return failureOf(ERROR_WRITE_FAULT);
    bytes.remove_prefix(written);
  }
  return std::nullopt;
}

}  // namespace

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return isHandle(handle) && GetConsoleMode(handle, &mode) != 0;
}

bool isTerminal(StandardStream stream) { return isConsole(handleOf(stream)); }

// The window's width, not the screen buffer's, which may be far wider.
std::size_t terminalColumns(StandardStream stream) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(handleOf(stream), &info) == 0) return 0;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? static_cast<std::size_t>(columns) : 0;
}

bool enableColourSequences(StandardStream stream) {
  const HANDLE handle = handleOf(stream);
  DWORD mode = 0;
  if (!isHandle(handle) || !GetConsoleMode(handle, &mode)) return true;
  if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
  // Consoles before Windows 10 refuse the flag.
  return SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

std::optional<Failure> writeToStream(StandardStream stream, std::string_view utf8) {
  const HANDLE out = handleOf(stream);
  if (utf8.empty() || !isHandle(out)) return std::nullopt;
  return isConsole(out) ? writeCharacters(out, utf8) : writeBytes(out, utf8);
}

std::optional<Failure> writeBytesToStream(StandardStream stream, std::string_view bytes) {
  const HANDLE out = handleOf(stream);
  if (bytes.empty() || !isHandle(out)) return std::nullopt;
  return writeBytes(out, bytes);
}

TerminalColours terminalColours() { return TerminalColours::ConsoleAttributes; }

void setConsoleAttribute(StandardStream stream, std::uint16_t attribute) {
  SetConsoleTextAttribute(handleOf(stream), attribute);
}

}  // namespace pixelvane
