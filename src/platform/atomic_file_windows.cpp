#include <windows.h>

#include <string>

#include "atomic_file.h"
#include "file_names.h"
#include "interrupt_cleanup.h"
#include "interrupt_cleanup_windows.h"
#include "windows_error_text.h"

namespace pixelvane {

namespace {

HANDLE asHandle(void* handle) { return static_cast<HANDLE>(handle); }

// The system's own words for an error code, in UTF-8.
std::string systemReason(DWORD error) { return windowsErrorText(error); }

}  // namespace

bool AtomicFile::create() {
  if (!namesAFile(target_)) {
    fail("the name is empty or holds a NUL character", "");
    return false;
  }
  // The console control handler waits until the new file is remembered for
  // removal, so that no interrupt can leave it behind. FILE_SHARE_DELETE
  // lets the handler delete it while it is still open here.
  const InterruptCleanupLock locked;
  cleanupSlot_ = claimFileToRemove();
  if (cleanupSlot_ < 0) {
    fail("too many files are being written at once", "");
    return false;
  }
  DWORD error = 0;
  for (int attempt = 0; attempt < kAttemptsAtAName && handle_ == nullptr; ++attempt) {
    const std::filesystem::path candidate = temporaryNameFor(GetCurrentProcessId(), attempt);
    const HANDLE file =
        CreateFileW(candidate.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    error = GetLastError();
    if (file != INVALID_HANDLE_VALUE) {
      handle_ = file;
      temporary_ = candidate;
      rememberFileToRemove(cleanupSlot_, temporary_);
    } else if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      break;
    }
  }
  if (handle_ != nullptr) return true;
  forgetFileToRemove(cleanupSlot_);
  cleanupSlot_ = -1;
  fail("cannot create its temporary file", systemReason(error));
  return false;
}

bool AtomicFile::write(const char* data, std::size_t size) {
  while (!failed_ && size > 0) {
    const DWORD piece = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    const BOOL wrote = WriteFile(asHandle(handle_), data, piece, &written, nullptr);
    if (wrote == 0 || written == 0) {
      fail("writing failed", wrote == 0 ? systemReason(GetLastError()) : "nothing was written");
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
  if (kFlushesToDisk && !failed_ && FlushFileBuffers(file) == 0) {
    fail("flushing it to the disk failed", systemReason(GetLastError()));
  }
  if (CloseHandle(file) == 0) fail("closing it failed", systemReason(GetLastError()));
  if (!failed_ && MoveFileExW(temporary_.c_str(), target_.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    fail("cannot put it in place", systemReason(GetLastError()));
  }
  if (failed_) DeleteFileW(temporary_.c_str());
  forgetFileToRemove(cleanupSlot_);
  cleanupSlot_ = -1;
  temporary_.clear();
  return !failed_;
}

void AtomicFile::discard() {
  if (handle_ == nullptr) return;
  CloseHandle(asHandle(handle_));
  handle_ = nullptr;
  DeleteFileW(temporary_.c_str());
  forgetFileToRemove(cleanupSlot_);
  cleanupSlot_ = -1;
  temporary_.clear();
}

}  // namespace pixelvane
