/*
 * Turns a Windows error code into a message that can stand inside a sentence, or into "error" and
 * its number when the system has no text for it.
 */
#include "windows_error_text.h"

#include <filesystem>

#include "file_names.h"

namespace pixelvane {

std::string windowsErrorText(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring wide = length > 0 && text != nullptr ? std::wstring(text, length) : std::wstring();
  if (text != nullptr) LocalFree(text);
  // "Access is denied.\r\n" becomes "Access is denied".
  while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L'.')) {
    wide.pop_back();
  }
  if (wide.empty()) return "error " + std::to_string(error);
  return displayName(std::filesystem::path(wide));
}

}  // namespace pixelvane
