#include <windows.h>
// shellapi.h needs the types windows.h defines.
#include <shellapi.h>

#include "command_line_arguments.h"
#include "file_names.h"

namespace pixelvane {

std::vector<std::string> commandLineArguments(int, char**) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (wide == nullptr) return arguments;
  for (int n = 1; n < count; ++n) arguments.push_back(displayName(std::filesystem::path(wide[n])));
  LocalFree(wide);
  return arguments;
}

}  // namespace pixelvane
