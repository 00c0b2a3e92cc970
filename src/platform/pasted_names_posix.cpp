// Names pasted on POSIX systems: terminals escape shell characters, and "~"
// is the home folder, as the shell takes it ($HOME, or the user's entry).
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "pasted_names.h"

namespace pixelvane {

namespace {

std::string homeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
    return user->pw_dir;
  }
  return {};
}

}  // namespace

PastedNameRules pastedNameRules() { return {true, homeFolder(), false}; }

}  // namespace pixelvane
