// The command line on Windows: cmd.exe and PowerShell hand wildcards on to
// the program, so the program reads its wide command line itself, knows
// which arguments were quoted, and expands the others' "*" and "?" with
// FindFirstFileW. The C runtime's own expansion of argv stays off (the
// default of MinGW-w64's runtime; _dowildcard says so here): argv is not
// used, and expanding it would only cost a look at every folder named.
#include <windows.h>

#include <algorithm>
#include <filesystem>

#include "command_line_arguments.h"
#include "command_line_split.h"
#include "file_names.h"

extern "C" {
// Read by MinGW-w64's start-up code: 0 leaves argv's wildcards as they are.
int _dowildcard = 0;
}

namespace pixelvane {

namespace {

std::wstring wideOf(std::u16string_view text) { return {text.begin(), text.end()}; }

std::u16string u16Of(std::wstring_view text) { return {text.begin(), text.end()}; }

}  // namespace

std::vector<CommandLineArgument> commandLineArguments(int, char**) {
  const std::wstring line = GetCommandLineW();
  std::vector<CommandLineArgument> arguments;
  for (const SplitArgument& argument : splitCommandLine(u16Of(line))) {
    arguments.push_back({displayName(std::filesystem::path(wideOf(argument.text))),
                         argument.wildcards && !argument.quoted});
  }
  return arguments;
}

std::vector<std::string> filesMatching(const std::string& pattern) {
  const std::wstring wide = pathFromArgument(pattern).native();
  // The folder part, kept as it was written: up to the last separator, or
  // the drive's colon.
  const std::size_t cut = wide.find_last_of(L"\\/:");
  const std::wstring folder = cut == std::wstring::npos ? std::wstring() : wide.substr(0, cut + 1);
  const std::u16string namePattern = u16Of(std::wstring_view(wide).substr(folder.size()));
  WIN32_FIND_DATAW found;
  const HANDLE search =
      FindFirstFileExW(wide.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return {};
  std::vector<std::wstring> names;
  do {
    // The system also matches the short 8.3 names ("*.bmp" finds
    // "pic.bmpx" by PIC~1.BMP): only the names as they are count.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        matchesPattern(namePattern, u16Of(found.cFileName))) {
      names.emplace_back(found.cFileName);
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
    const int order = CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE);
    return order == CSTR_EQUAL ? a < b : order == CSTR_LESS_THAN;
  });
  std::vector<std::string> matches;
  matches.reserve(names.size());
  for (const std::wstring& name : names) {
    matches.push_back(displayName(std::filesystem::path(folder + name)));
  }
  return matches;
}

}  // namespace pixelvane
