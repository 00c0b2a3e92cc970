// Windows names the running program's file by GetModuleFileNameW, in a
// buffer that must be large enough: it is grown until the name fits.
#include <windows.h>

#include <string>

#include "program_folder.h"

namespace pixelvane {

std::filesystem::path programFolder() {
  // The longest name Windows has (32,767 characters) ends the growth.
  constexpr std::size_t kLongestName = 32768;
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return {};
    if (length < name.size()) {
      name.resize(length);
      break;
    }
    if (name.size() >= kLongestName) return {};
    name.resize(name.size() * 2);
  }
  const std::filesystem::path program(name);
  if (!program.is_absolute()) return {};
  return program.parent_path();
}

}  // namespace pixelvane
