/*
 * Writes text to standard output or standard error and reports a failure as a message plus whether
 * the reader has gone. On Windows a console gets UTF-16 characters and anything else gets the
 * bytes; on other systems the bytes go to the descriptor in both cases. Each write looks up its
 * stream again and loops over partial byte writes until the text is used up.
 */
#include "standard_streams.h"

#ifdef _WIN32
#include <windows.h>

#include <string>

#include "windows_error_text.h"
#else
#include <unistd.h>

#include <cerrno>
#include <system_error>
#endif

namespace pixelvane {

#ifdef _WIN32
namespace {

HANDLE handleOf(StandardStream stream) {
  return GetStdHandle(stream == StandardStream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  // GetConsoleMode fails for a file or a pipe, so its success is the test; the mode itself is not
  // used.
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

StreamWriteFailure failureOf(DWORD error) {
  // A pipe whose reader is gone: Windows says ERROR_NO_DATA ("The pipe is
  // being closed") or ERROR_BROKEN_PIPE, Wine ERROR_PIPE_NOT_CONNECTED.
  const bool readerGone =
      error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED;
  return {windowsErrorText(error), readerGone};
}

}  // namespace

bool isTerminal(StandardStream stream) { return isConsole(handleOf(stream)); }

std::optional<StreamWriteFailure> writeToStream(StandardStream stream, std::string_view utf8) {
  const HANDLE out = handleOf(stream);
  // A program without this stream, such as one started with no console, counts as having written:
  // the text is dropped and no failure is reported.
  if (utf8.empty() || out == nullptr || out == INVALID_HANDLE_VALUE) return std::nullopt;
  if (isConsole(out)) {
    // A console shows characters, whatever its code page.
    const int size = static_cast<int>(utf8.size());
    // The first call only measures: "é" is two bytes but one UTF-16 unit, so the byte count cannot
    // size the buffer.
    const int wideSize = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    if (wideSize <= 0) return failureOf(GetLastError());
    std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), wideSize);
    DWORD written = 0;
    if (WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) == 0) {
      return failureOf(GetLastError());
    }
    return std::nullopt;
  }
  while (!utf8.empty()) {
    DWORD written = 0;
    // At most 64 KiB go in one call: 150,000 bytes are offered as 65,536, 65,536 and 18,928 if
    // each piece is taken whole.
    const DWORD piece = utf8.size() > 0x10000 ? 0x10000 : static_cast<DWORD>(utf8.size());
    if (WriteFile(out, utf8.data(), piece, &written, nullptr) == 0) {
      return failureOf(GetLastError());
    }
    // Without this check, a write that succeeds but takes nothing would repeat forever.
    if (written == 0) return failureOf(ERROR_WRITE_FAULT);
    utf8.remove_prefix(written);
  }
  return std::nullopt;
}
#else
namespace {

int descriptorOf(StandardStream stream) {
  return stream == StandardStream::output ? STDOUT_FILENO : STDERR_FILENO;
}

}  // namespace

bool isTerminal(StandardStream stream) { return ::isatty(descriptorOf(stream)) == 1; }

std::optional<StreamWriteFailure> writeToStream(StandardStream stream, std::string_view utf8) {
  const int fd = descriptorOf(stream);
  while (!utf8.empty()) {
    const ssize_t n = ::write(fd, utf8.data(), utf8.size());
    // A signal came before any byte was written, so the same bytes are offered again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes nothing without an error is a device that has
      // stopped taking data.
      const int error = n < 0 ? errno : EIO;
      return StreamWriteFailure{std::generic_category().message(error), error == EPIPE};
    }
    utf8.remove_prefix(static_cast<std::size_t>(n));
  }
  return std::nullopt;
}
#endif

}  // namespace pixelvane
