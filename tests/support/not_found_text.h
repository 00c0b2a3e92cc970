// The system's words for a file that is not there, as the program's reason
// lines quote them: strerror's on POSIX systems, FormatMessage's on Windows
// without the closing full stop.
#pragma once

#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <system_error>
#endif

namespace pixelvane {

inline std::string notFoundText() {
#ifdef _WIN32
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, ERROR_FILE_NOT_FOUND, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring wide = length > 0 && text != nullptr ? std::wstring(text, length) : std::wstring();
  if (text != nullptr) LocalFree(text);
  while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L'.')) {
    wide.pop_back();
  }
  const int size = static_cast<int>(wide.size());
  const int narrowSize =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string words(static_cast<std::size_t>(narrowSize > 0 ? narrowSize : 0), '\0');
  if (narrowSize > 0) {
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, words.data(), narrowSize, nullptr, nullptr);
  }
  return words;
#else
  return std::generic_category().message(ENOENT);
#endif
}

}  // namespace pixelvane
