// Opening a picture on Windows: a file on a disk, or a pipe read as a
// stream; a folder or a device is refused. Opening a pipe never waits here.
#include <windows.h>

#include "opened_file.h"
#include "windows_error_text.h"

namespace pixelvane {

namespace {

class FileHandle final : public OpenedFile::Handle {
 public:
  explicit FileHandle(HANDLE file) : file_(file) {}
  ~FileHandle() override { CloseHandle(file_); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  std::size_t read(char* data, std::size_t size) override {
    // ReadFile takes a DWORD count; a pipe whose writer has gone ends the
    // bytes with ERROR_BROKEN_PIPE, which is an end like any other.
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, std::size_t{1} << 30));
    DWORD got = 0;
    if (!ReadFile(file_, data, want, &got, nullptr)) return 0;
    return got;
  }

  bool seekTo(std::uint64_t offset) override {
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(offset);
    return GetFileType(file_) == FILE_TYPE_DISK &&
           SetFilePointerEx(file_, to, nullptr, FILE_BEGIN) != 0;
  }

 private:
  HANDLE file_;
};

ReadRefusal systemRefusal(DWORD error) {
  return {error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND,
          windowsErrorText(error)};
}

}  // namespace

OpenedFile OpenedFile::open(const std::filesystem::path& path) {
  if (!namesAFile(path)) return OpenedFile({false, "the name is empty or holds a NUL character"});
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return OpenedFile(systemRefusal(GetLastError()));
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return OpenedFile({false, "it is a folder"});
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return OpenedFile(systemRefusal(GetLastError()));
  auto handle = std::make_unique<FileHandle>(file);
  const DWORD type = GetFileType(file);
  if (type != FILE_TYPE_DISK && type != FILE_TYPE_PIPE) {
    return OpenedFile({false, "it is not a regular file"});
  }
  return OpenedFile(std::move(handle), type == FILE_TYPE_PIPE);
}

}  // namespace pixelvane
