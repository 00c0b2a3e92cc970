#include "file_names.h"

#include <fstream>
#include <system_error>

#ifdef _WIN32
#include <windows.h>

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
#else
std::filesystem::path pathFromTyped(const std::string& typed) {
  return std::filesystem::path(typed);
}
#endif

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
