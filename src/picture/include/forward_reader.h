// Forward-only access to the bytes of a picture file, for the readers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <span>

namespace pixelvane {

// A file whose bytes can be read at any offset, from several threads at
// once: a regular file, which a reader may then read in parts in parallel.
// The reads leave the stream a ForwardReader reads from where it was.
class FileRanges {
 public:
  virtual ~FileRanges() = default;
  // The file's size when it was opened.
  virtual std::uint64_t size() const = 0;
  // Reads up to `count` bytes from `offset` into `dst` and returns how many
  // arrived; fewer than asked at the end of the file or on an error.
  virtual std::size_t readAt(std::uint64_t offset, std::uint8_t* dst, std::size_t count) const = 0;

 protected:
  FileRanges() = default;
  FileRanges(const FileRanges&) = default;
  FileRanges& operator=(const FileRanges&) = default;
};

// Reads a stream strictly forward and keeps count of the file offset reached,
// so that offsets a file's headers give can be turned into skips. Works on
// any istream: files, pipes, in-memory strings.
class ForwardReader {
 public:
  // The most bytes peek() looks ahead: enough for any file signature.
  static constexpr std::size_t kMaxPeek = 16;

  explicit ForwardReader(std::istream& in) : in_(in) {}
  // The same, where `in` reads the regular file that `file` reads at offsets.
  ForwardReader(std::istream& in, const FileRanges& file) : in_(in), file_(&file) {}

  // The file read at offsets, or null for a stream (a pipe, standard input).
  const FileRanges* file() const { return file_; }

  // The next `count` bytes of the stream, from offset(), (fewer when it is
  // shorter, at most kMaxPeek), without consuming them: the reads that follow
  // still start at offset(). Lets a caller choose the reader by a file's
  // signature on a stream that cannot seek back.
  std::span<const std::uint8_t> peek(std::size_t count);

  // Reads up to `count` bytes into `dst` and returns how many arrived; fewer
  // than asked means the stream has ended.
  std::size_t read(std::uint8_t* dst, std::size_t count);

  // Moves forward to file offset `target`; does nothing when already there or
  // beyond. Small gaps are read and dropped, large ones are seeked over when
  // the stream allows it, so a huge offset never costs memory.
  void skipTo(std::uint64_t target);

  std::uint64_t offset() const { return offset_; }

  // Starts the reads over from the file's first byte, for a reader that
  // decodes a regular file twice. Only where file() is not null (a stream
  // cannot go back); false when the stream refused to seek.
  bool rewind();

 private:
  std::size_t readStream(std::uint8_t* dst, std::size_t count);
  bool seekForward(std::uint64_t count);
  void discard(std::uint64_t count);

  std::istream& in_;
  const FileRanges* file_ = nullptr;
  std::uint64_t offset_ = 0;
  // True once a read or a skip has run into the end of the stream.
  bool ended_ = false;
  // Bytes peeked at and not yet consumed: head_[headAt_] to head_[headSize_].
  std::array<std::uint8_t, kMaxPeek> head_{};
  std::size_t headSize_ = 0;
  std::size_t headAt_ = 0;
};

}  // namespace pixelvane
