// Why a name does not open for reading, as Windows says it.
#include <windows.h>

#include "file_names.h"
#include "windows_error_text.h"

namespace pixelvane {

// Asks for the attributes first, so that a missing name and a folder get their own answers, then
// opens the file to learn whether reading is allowed and what kind of thing it is.
ReadRefusal whyNotReadable(const std::filesystem::path& path) {
  if (!namesAFile(path)) return {false, "the name is empty or holds a NUL character"};
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return {error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND,
            windowsErrorText(error)};
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {false, "it is a folder"};
  // Sharing both reads and writes lets the test succeed while another program has the file open
  // for writing, if that program shares reading.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {false, windowsErrorText(GetLastError())};
  const bool onDisk = GetFileType(file) == FILE_TYPE_DISK;
  CloseHandle(file);
  if (!onDisk) return {false, "it is not a regular file"};
  return {};
}

}  // namespace pixelvane
