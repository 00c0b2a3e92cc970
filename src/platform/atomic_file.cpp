// What writing a file safely does alike on every system; the system-specific
// halves, with the state each system keeps and the constructor and destructor
// that know it, are in atomic_file_posix.cpp and atomic_file_windows.cpp.
#include "atomic_file.h"

#include <string>
#include <system_error>

#include "file_names.h"

namespace pixelvane {

std::filesystem::path AtomicFile::temporaryNameFor(unsigned long processId, int attempt) const {
  std::filesystem::path name = target_;
  name += ".tmp" + std::to_string(processId) + "-" + std::to_string(attempt);
  return name;
}

void AtomicFile::fail(const std::string& what, const std::string& why) {
  if (!failure_) failure_ = Failure{why.empty() ? what : what + ": " + why};
}

void AtomicFile::failCreation(FolderFault fault, const std::string& why) {
  if (fault == FolderFault::Other) {
    fail("cannot create its temporary file", why);
    return;
  }
  std::filesystem::path folder = target_.parent_path();
  if (folder.empty()) {
    std::error_code error;
    folder = std::filesystem::current_path(error);
    if (error) folder = ".";
  }
  const std::string named = "the folder \"" + displayName(folder) + '"';
  if (fault == FolderFault::Missing) {
    fail(named + " does not exist", "");
  } else {
    fail(named + " cannot be written to (" + why + ")", "");
  }
}

}  // namespace pixelvane
