// Forward-only access to the bytes of a picture file, for the readers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <span>

namespace pixelvane {

// Reads a stream strictly forward and keeps count of the file offset reached,
// so that offsets a file's headers give can be turned into skips. Works on
// any istream: files, pipes, in-memory strings.
class ForwardReader {
 public:
  // The most bytes peek() looks ahead: enough for any file signature.
  static constexpr std::size_t kMaxPeek = 16;

  explicit ForwardReader(std::istream& in) : in_(in) {}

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

 private:
  std::size_t readStream(std::uint8_t* dst, std::size_t count);
  bool seekForward(std::uint64_t count);
  void discard(std::uint64_t count);

  std::istream& in_;
  std::uint64_t offset_ = 0;
  // True once a read or a skip has run into the end of the stream.
  bool ended_ = false;
  // Bytes peeked at and not yet consumed: head_[headAt_] to head_[headSize_].
  std::array<std::uint8_t, kMaxPeek> head_{};
  std::size_t headSize_ = 0;
  std::size_t headAt_ = 0;
};

}  // namespace pixelvane
