// File names on Windows are UTF-16: typed ones (see typed_input.h),
// arguments and messages are UTF-8.
#include <windows.h>

#include <algorithm>
#include <string_view>

#include "file_names.h"
#include "name_case.h"
#include "windows_text.h"

namespace pixelvane {

std::filesystem::path pathFromTyped(const std::string& typed) { return pathFromArgument(typed); }

std::filesystem::path pathFromArgument(const std::string& argument) {
  return std::filesystem::path(utf16FromUtf8(argument));
}

std::string displayName(const std::filesystem::path& path) { return utf8FromUtf16(path.native()); }

std::string commandLineWord(const std::string& name) {
  constexpr std::string_view kPlain = "./_-:\\";
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [&](char c) {
    const auto byte = static_cast<unsigned char>(c);
    const bool letterOrDigit =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return letterOrDigit || byte >= 0x80 || kPlain.find(c) != std::string_view::npos;
  });
  return plain ? name : '"' + name + '"';
}

// Windows file systems take names that differ only in case as the same.
std::wstring inComparedCase(std::wstring text) {
  if (!text.empty()) CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

}  // namespace pixelvane
