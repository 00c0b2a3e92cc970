#include "standard_streams.h"

#ifdef _WIN32
#include <windows.h>

#include <string>
#else
#include <unistd.h>

#include <cerrno>
#endif

namespace pixelvane {

#ifdef _WIN32
namespace {

HANDLE handleOf(StandardStream stream) {
  return GetStdHandle(stream == StandardStream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

bool isTerminal(StandardStream stream) { return isConsole(handleOf(stream)); }

void writeToStream(StandardStream stream, std::string_view utf8) {
  const HANDLE out = handleOf(stream);
  if (utf8.empty() || out == nullptr || out == INVALID_HANDLE_VALUE) return;
  if (isConsole(out)) {
    // A console shows characters, whatever its code page.
    const int size = static_cast<int>(utf8.size());
    const int wideSize = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    if (wideSize <= 0) return;
    std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), wideSize);
    DWORD written = 0;
    WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  while (!utf8.empty()) {
    DWORD written = 0;
    const DWORD piece = utf8.size() > 0x10000 ? 0x10000 : static_cast<DWORD>(utf8.size());
    if (WriteFile(out, utf8.data(), piece, &written, nullptr) == 0 || written == 0) return;
    utf8.remove_prefix(written);
  }
}
#else
namespace {

int descriptorOf(StandardStream stream) {
  return stream == StandardStream::output ? STDOUT_FILENO : STDERR_FILENO;
}

}  // namespace

bool isTerminal(StandardStream stream) { return ::isatty(descriptorOf(stream)) == 1; }

void writeToStream(StandardStream stream, std::string_view utf8) {
  const int fd = descriptorOf(stream);
  while (!utf8.empty()) {
    const ssize_t n = ::write(fd, utf8.data(), utf8.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // output gone: nothing useful left to do with it
    utf8.remove_prefix(static_cast<std::size_t>(n));
  }
}
#endif

}  // namespace pixelvane
