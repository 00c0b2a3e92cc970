// What file names mean alike on every system; the halves that differ are
// file_names_posix.cpp and file_names_windows.cpp.
#include "file_names.h"

#include <system_error>

#include "name_case.h"
#include "opened_file.h"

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

std::optional<Failure> whyNotReadable(const std::filesystem::path& path) {
  OpenedFile file = OpenedFile::open(path);
  if (!file.isOpen()) return file.failure();
  // Only a regular file is a picture here: a pipe's bytes would be gone
  // after this look.
  if (file.isStream()) return Failure{"it is not a regular file"};
  return std::nullopt;
}

bool canOpenForReading(const std::filesystem::path& path) { return !whyNotReadable(path); }

}  // namespace pixelvane
