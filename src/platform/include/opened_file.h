// A picture file opened for reading, the one way every name is opened and
// checked: a regular file, or a stream read as standard input is (a named
// pipe, or a pipe a shell hands over as /dev/fd/63). The open never waits: a
// named pipe with no writer reads as empty. Anything else (a folder, a
// device) is refused with the reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <optional>

#include "failure.h"
#include "file_names.h"

namespace pixelvane {

class OpenedFile {
 public:
  // The system's handle of an open file; each system has its own.
  class Handle {
   public:
    virtual ~Handle() = default;
    // Reads up to `size` bytes into `data`; 0 at the end or on an error.
    virtual std::size_t read(char* data, std::size_t size) = 0;
    // Moves to byte `offset` of the file; false where it cannot (a stream).
    virtual bool seekTo(std::uint64_t offset) = 0;
    // Reads up to `size` bytes from byte `offset` of a regular file into
    // `data`, from any thread at once and without moving the position that
    // read() reads from; 0 at the end, on an error and for a stream.
    virtual std::size_t readAt(std::uint64_t offset, char* data, std::size_t size) {
      static_cast<void>(offset);
      static_cast<void>(data);
      static_cast<void>(size);
      return 0;
    }
    // The file's size when it was opened; 0 for a stream.
    virtual std::uint64_t size() const { return 0; }
  };

  // Opens `path` for reading (see file_names.h for what the path means).
  static OpenedFile open(const std::filesystem::path& path);

  // A name that did not open, and why.
  explicit OpenedFile(Failure failure);
  // An open file or stream.
  OpenedFile(std::unique_ptr<Handle> handle, bool stream);
  OpenedFile(OpenedFile&&) noexcept;
  OpenedFile& operator=(OpenedFile&&) noexcept;
  ~OpenedFile();

  bool isOpen() const { return in_ != nullptr; }
  // True for a pipe: its bytes can be read only once, forward.
  bool isStream() const { return stream_; }
  // Why it did not open (NotFound: nothing is there under that name, or its
  // folder is missing); nothing when it did.
  const std::optional<Failure>& failure() const { return failure_; }
  // Its bytes, read forward from the start; only when open.
  std::istream& bytes() { return *in_; }
  // For a regular file: its size when it was opened, and its bytes read at
  // any offset, from any thread, while bytes() reads on undisturbed (see
  // Handle::readAt); only when open and not a stream.
  std::uint64_t size() const { return handle_->size(); }
  std::size_t readAt(std::uint64_t offset, char* data, std::size_t size) const {
    return handle_->readAt(offset, data, size);
  }

 private:
  class Buffer;

  std::optional<Failure> failure_;
  bool stream_ = false;
  Handle* handle_ = nullptr;  // the buffer's
  std::unique_ptr<Buffer> buffer_;
  std::unique_ptr<std::istream> in_;
};

}  // namespace pixelvane
