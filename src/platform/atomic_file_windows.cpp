#include <windows.h>

#include <string>

#include "atomic_file.h"
#include "file_names.h"
#include "interrupt_cleanup.h"
#include "interrupt_cleanup_windows.h"

namespace {

HANDLE asHandle(void* handle) { return static_cast<HANDLE>(handle); }

}  // namespace

bool AtomicFile::create() {
  if (!namesAFile(target_)) {
    failed_ = true;
    return false;
  }
  // The console control handler waits until the new file is remembered for
  // removal, so that no interrupt can leave it behind. FILE_SHARE_DELETE
  // lets the handler delete it while it is still open here.
  const InterruptCleanupLock locked;
  for (int attempt = 0; attempt < attemptsAtAName && handle_ == nullptr; ++attempt) {
    const std::filesystem::path candidate = temporaryNameFor(GetCurrentProcessId(), attempt);
    const HANDLE file =
        CreateFileW(candidate.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      handle_ = file;
      temporary_ = candidate;
      rememberFileToRemove(temporary_);
    } else if (const DWORD error = GetLastError();
               error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      break;
    }
  }
  failed_ = handle_ == nullptr;
  return !failed_;
}

bool AtomicFile::write(const char* data, std::size_t size) {
  while (!failed_ && size > 0) {
    const DWORD piece = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (WriteFile(asHandle(handle_), data, piece, &written, nullptr) == 0 || written == 0) {
      failed_ = true;
      break;
    }
    data += written;
    size -= written;
  }
  return !failed_;
}

bool AtomicFile::commit() {
  if (handle_ == nullptr) return false;
  const HANDLE file = asHandle(handle_);
  handle_ = nullptr;
  // The content reaches the disk before the name moves over the old file,
  // and the move itself is written through, so that a power cut cannot
  // leave the target empty.
  if (flushesToDisk && !failed_ && FlushFileBuffers(file) == 0) failed_ = true;
  if (CloseHandle(file) == 0) failed_ = true;
  if (!failed_ && MoveFileExW(temporary_.c_str(), target_.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    failed_ = true;
  }
  if (failed_) DeleteFileW(temporary_.c_str());
  forgetFileToRemove();
  temporary_.clear();
  return !failed_;
}

void AtomicFile::discard() {
  if (handle_ == nullptr) return;
  CloseHandle(asHandle(handle_));
  handle_ = nullptr;
  DeleteFileW(temporary_.c_str());
  forgetFileToRemove();
  temporary_.clear();
}
