// Linux names the running program's file by the link /proc/self/exe.
#include <system_error>

#include "program_folder.h"

namespace pixelvane {

std::filesystem::path programFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !program.is_absolute()) return {};
  return program.parent_path();
}

}  // namespace pixelvane
