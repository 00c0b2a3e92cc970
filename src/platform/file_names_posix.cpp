// File names on POSIX systems are bytes, used as they are.
#include "file_names.h"
#include "name_case.h"

namespace pixelvane {

std::filesystem::path pathFromTyped(const std::string& typed) {
  return std::filesystem::path(typed);
}

std::filesystem::path pathFromArgument(const std::string& argument) {
  return std::filesystem::path(argument);
}

std::string displayName(const std::filesystem::path& path) { return path.native(); }

// Names differ in case here.
std::string inComparedCase(std::string text) { return text; }

}  // namespace pixelvane
