// Opening a picture on Windows: a file on a disk, or a pipe read as a
// stream; a folder or a device is refused. Opening a pipe never waits here.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "opened_file.h"
#include "windows_error_text.h"

namespace pixelvane {

namespace {

// A file on a disk is read at offsets of its own keeping, each read naming
// its offset: a read at an offset moves the handle's file pointer too, so
// the reads in order cannot rely on it while readAt() runs beside them.
class FileHandle final : public OpenedFile::Handle {
 public:
  explicit FileHandle(HANDLE file) : file_(file) {}
  ~FileHandle() override { CloseHandle(file_); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  std::size_t read(char* data, std::size_t size) override {
    if (disk_) {
      const std::size_t got = readAt(position_, data, size);
      position_ += got;
      return got;
    }
    // ReadFile takes a DWORD count; a pipe whose writer has gone ends the
    // bytes with ERROR_BROKEN_PIPE, which is an end like any other.
    DWORD got = 0;
    if (!ReadFile(file_, data, wanted(size), &got, nullptr)) return 0;
    return got;
  }

  bool seekTo(std::uint64_t offset) override {
    if (!disk_) return false;
    position_ = offset;
    return true;
  }

  std::size_t readAt(std::uint64_t offset, char* data, std::size_t size) override {
    if (!disk_) return 0;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    // Past the end the read fails with ERROR_HANDLE_EOF: an end like any other.
    if (!ReadFile(file_, data, wanted(size), &got, &at)) return 0;
    return got;
  }

  std::uint64_t size() const override { return size_; }

  // A file on a disk, of `size` bytes.
  void setDisk(std::uint64_t size) {
    disk_ = true;
    size_ = size;
  }

 private:
  // ReadFile takes a DWORD count.
  static DWORD wanted(std::size_t size) {
    return static_cast<DWORD>(std::min<std::size_t>(size, std::size_t{1} << 30));
  }

  HANDLE file_;
  bool disk_ = false;
  std::uint64_t position_ = 0;  // of the next read in order
  std::uint64_t size_ = 0;
};

Failure systemRefusal(DWORD error) {
  const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  return {windowsErrorText(error), missing ? FailureKind::NotFound : FailureKind::Other};
}

}  // namespace

OpenedFile OpenedFile::open(const std::filesystem::path& path) {
  if (!namesAFile(path)) return OpenedFile(Failure{"the name is empty or holds a NUL character"});
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return OpenedFile(systemRefusal(GetLastError()));
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return OpenedFile(Failure{"it is a folder"});
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return OpenedFile(systemRefusal(GetLastError()));
  auto handle = std::make_unique<FileHandle>(file);
  const DWORD type = GetFileType(file);
  if (type != FILE_TYPE_DISK && type != FILE_TYPE_PIPE) {
    return OpenedFile(Failure{"it is not a regular file"});
  }
  if (type == FILE_TYPE_DISK) {
    LARGE_INTEGER size;
    if (GetFileSizeEx(file, &size) == 0) return OpenedFile(systemRefusal(GetLastError()));
    handle->setDisk(static_cast<std::uint64_t>(size.QuadPart));
  }
  return OpenedFile(std::move(handle), type == FILE_TYPE_PIPE);
}

}  // namespace pixelvane
