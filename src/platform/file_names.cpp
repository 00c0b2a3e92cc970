#include "file_names.h"

#include <fstream>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace pixelvane {

#ifdef _WIN32

// Typed names arrive in UTF-8 (see typed_input.h), as arguments do.
std::filesystem::path pathFromTyped(const std::string& typed) { return pathFromArgument(typed); }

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

namespace {
// Windows file systems take names that differ only in case as the same.
std::wstring asCompared(std::wstring text) {
  if (!text.empty()) CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}
}  // namespace
#else
std::filesystem::path pathFromTyped(const std::string& typed) {
  return std::filesystem::path(typed);
}

std::filesystem::path pathFromArgument(const std::string& argument) {
  return std::filesystem::path(argument);
}

std::string displayName(const std::filesystem::path& path) { return path.native(); }

namespace {
// Names differ in case here.
std::string asCompared(std::string text) { return text; }
}  // namespace
#endif

std::filesystem::path::string_type sameFileKey(const std::filesystem::path& path) {
  // Absolute first: the part that exists is resolved, and a relative path
  // whose first part does not exist would be left as it is.
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return asCompared(path.lexically_normal().native());
  std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
  if (error) resolved = absolute.lexically_normal();
  return asCompared(resolved.native());
}

bool namesAFile(const std::filesystem::path& path) {
  return !path.empty() && path.native().find(std::filesystem::path::value_type{0}) ==
                              std::filesystem::path::string_type::npos;
}

bool canOpenForReading(const std::filesystem::path& path) {
  // The system would open only the part before a NUL: another file.
  if (!namesAFile(path)) return false;
  // Only a regular file is a picture. A folder cannot be read as one, and
  // opening a named pipe or a terminal would wait for a writer or a typist.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::ifstream probe(path, std::ios::binary);
  return probe.is_open();
}

}  // namespace pixelvane
