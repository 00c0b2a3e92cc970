// File names on Windows are UTF-16: typed ones arrive in the console's code
// page, arguments and messages are UTF-8.
#include <windows.h>

#include "file_names.h"
#include "name_case.h"

namespace pixelvane {

std::filesystem::path pathFromTyped(const std::string& typed) {
  if (typed.empty()) return {};
  const UINT codePage = GetConsoleCP() != 0 ? GetConsoleCP() : CP_ACP;
  const int size = static_cast<int>(typed.size());
  const int wideSize = MultiByteToWideChar(codePage, 0, typed.data(), size, nullptr, 0);
  if (wideSize <= 0) return std::filesystem::path(typed);
  std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
  MultiByteToWideChar(codePage, 0, typed.data(), size, wide.data(), wideSize);
  return std::filesystem::path(wide);
}

std::filesystem::path pathFromArgument(const std::string& argument) {
  if (argument.empty()) return {};
  const int size = static_cast<int>(argument.size());
  const int wideSize = MultiByteToWideChar(CP_UTF8, 0, argument.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(wideSize > 0 ? wideSize : 0), L'\0');
  if (wideSize > 0) MultiByteToWideChar(CP_UTF8, 0, argument.data(), size, wide.data(), wideSize);
  return std::filesystem::path(wide);
}

std::string displayName(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int narrowSize =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(narrowSize > 0 ? narrowSize : 0), '\0');
  if (narrowSize > 0) {
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, narrow.data(), narrowSize, nullptr, nullptr);
  }
  return narrow;
}

// Windows file systems take names that differ only in case as the same.
std::wstring inComparedCase(std::wstring text) {
  if (!text.empty()) CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

}  // namespace pixelvane
