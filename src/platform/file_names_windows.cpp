// File names on Windows are UTF-16: typed ones (see typed_input.h),
// arguments and messages are UTF-8.
#include <windows.h>

#include "file_names.h"
#include "name_case.h"
#include "windows_text.h"

namespace pixelvane {

std::filesystem::path pathFromTyped(const std::string& typed) { return pathFromArgument(typed); }

std::filesystem::path pathFromArgument(const std::string& argument) {
  return std::filesystem::path(utf16FromUtf8(argument));
}

std::string displayName(const std::filesystem::path& path) { return utf8FromUtf16(path.native()); }

// Windows file systems take names that differ only in case as the same.
std::wstring inComparedCase(std::wstring text) {
  if (!text.empty()) CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

}  // namespace pixelvane
