// Forward-only access to the bytes of a bitmap file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>

namespace pixelvane {

namespace bmp_detail {

// Reads a stream strictly forward and keeps count of the file offset reached,
// so that header fields such as bfOffBits can be turned into skips. Works on
// any istream: files, pipes, in-memory strings.
class ForwardReader {
 public:
  explicit ForwardReader(std::istream& in) : in_(in) {}

  // Reads up to `count` bytes into `dst` and returns how many arrived; fewer
  // than asked means the stream has ended.
  std::size_t read(std::uint8_t* dst, std::size_t count);

  // Moves forward to file offset `target`; does nothing when already there or
  // beyond. Small gaps are read and dropped, large ones are seeked over when
  // the stream allows it, so a huge bfOffBits never costs memory.
  void skipTo(std::uint64_t target);

  std::uint64_t offset() const { return offset_; }

  // True once a read or a skip has run into the end of the stream. A seek past
  // the end of a file may go unnoticed here; the next read then comes up short.
  bool ended() const { return ended_; }

 private:
  bool seekForward(std::uint64_t count);
  void discard(std::uint64_t count);

  std::istream& in_;
  std::uint64_t offset_ = 0;
  bool ended_ = false;
};

}  // namespace bmp_detail

}  // namespace pixelvane
