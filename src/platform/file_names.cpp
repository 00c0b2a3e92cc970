// What file names mean alike on every system; the halves that differ are
// file_names_posix.cpp and file_names_windows.cpp.
#include "file_names.h"

#include <fstream>
#include <system_error>

#include "name_case.h"

namespace pixelvane {

std::filesystem::path::string_type sameFileKey(const std::filesystem::path& path) {
  // Absolute first: the part that exists is resolved, and a relative path
  // whose first part does not exist would be left as it is.
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return inComparedCase(path.lexically_normal().native());
  std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
  if (error) resolved = absolute.lexically_normal();
  return inComparedCase(resolved.native());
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
