#include "command_line_arguments.h"

#ifdef _WIN32
#include <windows.h>
// shellapi.h needs the types windows.h defines.
#include <shellapi.h>

#include "file_names.h"
#endif

namespace pixelvane {

#ifdef _WIN32
std::vector<std::string> commandLineArguments(int, char**) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (wide == nullptr) return arguments;
  for (int n = 1; n < count; ++n) arguments.push_back(displayName(std::filesystem::path(wide[n])));
  LocalFree(wide);
  return arguments;
}
#else
std::vector<std::string> commandLineArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int n = 1; n < argc; ++n) arguments.emplace_back(argv[n]);
  return arguments;
}
#endif

}  // namespace pixelvane
