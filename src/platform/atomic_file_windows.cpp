#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "atomic_file.h"
#include "disk_flush.h"
#include "file_names.h"
#include "files_to_remove.h"
#include "interrupt_cleanup_windows.h"
#include "windows_error_text.h"

namespace pixelvane {

namespace {

// The system's own words for an error code, in UTF-8.
std::string systemReason(DWORD error) { return windowsErrorText(error); }

// The file a symbolic link in the target's place leads to, as the system
// resolves the whole chain, so that the move replaces that file and the
// link stays a link. Any other name, and a link that leads nowhere, is kept
// as it is: the move then puts the script in the link's place.
std::filesystem::path finalTargetOf(const std::filesystem::path& target) {
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return target;
  }
  // Opening with no access rights follows the links; backup semantics opens
  // a link to a folder too, which the move then refuses to replace.
  const HANDLE file =
      CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return target;
  std::wstring resolved(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(file, resolved.data(),
                                           static_cast<DWORD>(resolved.size()), VOLUME_NAME_DOS);
  if (length >= resolved.size()) {
    resolved.resize(length);
    length = GetFinalPathNameByHandleW(file, resolved.data(), static_cast<DWORD>(resolved.size()),
                                       VOLUME_NAME_DOS);
  }
  CloseHandle(file);
  if (length == 0 || length >= resolved.size()) return target;
  resolved.resize(length);
  return std::filesystem::path(resolved);
}

// Whether the file in the target's place has the read-only attribute: a
// plain write to it would fail, so it is not replaced either. A folder's
// read-only attribute means something else, and a folder is refused by the
// move anyway.
bool isReadOnlyFile(const std::filesystem::path& target) {
  const DWORD attributes = GetFileAttributesW(target.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

struct AtomicFile::State {
  HANDLE handle = nullptr;    // the temporary file while it is open
  std::uint64_t written = 0;  // its length, where write() appends
};

AtomicFile::AtomicFile(std::filesystem::path target)
    : target_(std::move(target)), state_(std::make_unique<State>()) {}

AtomicFile::~AtomicFile() { discard(); }

std::optional<Failure> AtomicFile::create() {
  if (!namesAFile(target_)) {
    fail("the name is empty or holds a NUL character", "");
    return failure_;
  }
  target_ = finalTargetOf(target_);
  if (isReadOnlyFile(target_)) {
    fail("the script is read-only", "");
    return failure_;
  }
  // The console control handler waits until the new file is remembered for
  // removal, so that no interrupt can leave it behind. FILE_SHARE_DELETE
  // lets the handler delete it while it is still open here.
  const InterruptCleanupLock locked;
  cleanupSlot_ = claimFileToRemove();
  if (cleanupSlot_ < 0) {
    fail("too many files are being written at once", "");
    return failure_;
  }
  DWORD error = 0;
  for (int attempt = 0; attempt < kAttemptsAtAName && state_->handle == nullptr; ++attempt) {
    std::filesystem::path candidate = temporaryNameFor(GetCurrentProcessId(), attempt);
    const HANDLE file = CreateFileW(candidate.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    error = GetLastError();
    if (file != INVALID_HANDLE_VALUE) {
      state_->handle = file;
      // Moved, not copied: once the file exists, nothing may fail (a copy
      // could run out of memory) before its name is kept for removal.
      temporary_ = std::move(candidate);
      rememberFileToRemove(cleanupSlot_, temporary_);
    } else if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      break;
    }
  }
  if (state_->handle != nullptr) return std::nullopt;
  forgetFileToRemove(cleanupSlot_);
  cleanupSlot_ = -1;
  FolderFault fault = FolderFault::Other;
  if (error == ERROR_PATH_NOT_FOUND) fault = FolderFault::Missing;
  if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT) {
    fault = FolderFault::NotWritable;
  }
  failCreation(fault, systemReason(error));
  return failure_;
}

namespace {

// An OVERLAPPED that makes a read or write on a handle opened for plain
// (not overlapped) use start at `offset`; the call still waits for it.
OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED overlapped{};
  overlapped.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  overlapped.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return overlapped;
}

}  // namespace

bool AtomicFile::write(const char* data, std::size_t size) {
  while (!failure_ && size > 0) {
    const DWORD piece = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    // At the length kept, not the file pointer: the reads and writes of a
    // move on another thread move the pointer too.
    OVERLAPPED where = at(state_->written);
    const BOOL wrote = WriteFile(state_->handle, data, piece, &written, &where);
    if (wrote == 0 || written == 0) {
      fail("writing failed", wrote == 0 ? systemReason(GetLastError()) : "nothing was written");
      break;
    }
    data += written;
    size -= written;
    state_->written += written;
  }
  return !failure_;
}

std::uint64_t AtomicFile::length() const { return state_->written; }

std::optional<Failure> AtomicFile::readAt(std::uint64_t offset, char* data,
                                          std::size_t size) const {
  while (size > 0) {
    const DWORD piece = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD read = 0;
    OVERLAPPED where = at(offset);
    if (ReadFile(state_->handle, data, piece, &read, &where) == 0) {
      return Failure{"reading it back failed: " + systemReason(GetLastError())};
    }
    if (read == 0) return Failure{"reading it back failed: it ended early"};
    data += read;
    size -= read;
    offset += read;
  }
  return std::nullopt;
}

std::optional<Failure> AtomicFile::writeAt(std::uint64_t offset, const char* data,
                                           std::size_t size) const {
  while (size > 0) {
    const DWORD piece = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    OVERLAPPED where = at(offset);
    if (WriteFile(state_->handle, data, piece, &written, &where) == 0) {
      return Failure{"writing failed: " + systemReason(GetLastError())};
    }
    if (written == 0) return Failure{"writing failed: nothing was written"};
    data += written;
    size -= written;
    offset += written;
  }
  return std::nullopt;
}

bool AtomicFile::setLength(std::uint64_t length) {
  if (failure_) return false;
  LARGE_INTEGER end{};
  end.QuadPart = static_cast<LONGLONG>(length);
  if (SetFilePointerEx(state_->handle, end, nullptr, FILE_BEGIN) == 0 ||
      SetEndOfFile(state_->handle) == 0) {
    fail("writing failed", systemReason(GetLastError()));
  } else {
    state_->written = length;
  }
  return !failure_;
}

std::optional<Failure> AtomicFile::commit() {
  finishMove();
  if (state_->handle == nullptr) {
    fail("it was never created", "");
    return failure_;
  }
  const HANDLE file = state_->handle;
  state_->handle = nullptr;
  // The content reaches the disk before the name moves over the old file,
  // and the move itself is written through, so that a power cut cannot
  // leave the target empty.
  if (kFlushesToDisk && !failure_ && FlushFileBuffers(file) == 0) {
    fail("flushing it to the disk failed", systemReason(GetLastError()));
  }
  if (CloseHandle(file) == 0) fail("closing it failed", systemReason(GetLastError()));
  if (!failure_ && MoveFileExW(temporary_.c_str(), target_.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    fail("cannot put it in place", systemReason(GetLastError()));
  }
  if (failure_) DeleteFileW(temporary_.c_str());
  forgetFileToRemove(cleanupSlot_);
  cleanupSlot_ = -1;
  temporary_.clear();
  return failure_;
}

void AtomicFile::discard() {
  if (mover_.joinable()) mover_.join();
  if (state_->handle == nullptr) return;
  CloseHandle(state_->handle);
  state_->handle = nullptr;
  DeleteFileW(temporary_.c_str());
  forgetFileToRemove(cleanupSlot_);
  cleanupSlot_ = -1;
  temporary_.clear();
}

}  // namespace pixelvane
