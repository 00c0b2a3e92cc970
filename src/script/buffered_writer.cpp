#include "buffered_writer.h"

#include <cassert>
#include <cstring>
#include <utility>

namespace pixelvane {

BufferedWriter::BufferedWriter(Drain drain, std::size_t capacity)
    : drain_(std::move(drain)),
      capacity_(capacity),
      // Left uninitialised: every byte is written before a drain sees it, and
      // zeroing a megabyte would touch all its pages even for a short script.
      buffer_(std::make_unique_for_overwrite<char[]>(capacity)) {
  // write() hands over at most a buffer's worth per round: with no room at
  // all it would never get rid of a byte and loop forever.
  assert(capacity_ > 0 && "a BufferedWriter needs room for at least one byte");
}

void BufferedWriter::write(std::string_view text) {
  while (!text.empty()) {
    const std::size_t piece = std::min(text.size(), capacity_);
    char* out = reserve(piece);
    std::memcpy(out, text.data(), piece);
    advance(out + piece);
    text.remove_prefix(piece);
  }
}

bool BufferedWriter::flush() {
  if (used_ > 0 && !failed_) failed_ = !drain_(buffer_.get(), used_);
  used_ = 0;
  return !failed_;
}

}  // namespace pixelvane
