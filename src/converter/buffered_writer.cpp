/*
 * Copies text into the buffer in pieces of at most its capacity, so a text longer than the buffer
 * still goes through.
 */
#include "buffered_writer.h"

#include <cstring>
#include <utility>

BufferedWriter::BufferedWriter(Drain drain, std::size_t capacity)
    : drain_(std::move(drain)), capacity_(capacity), buffer_(std::make_unique<char[]>(capacity)) {}

void BufferedWriter::write(std::string_view text) {
  while (!text.empty()) {
    const std::size_t piece = std::min(text.size(), capacity_);
    char* out = reserve(piece);
    std::memcpy(out, text.data(), piece);
    advance(out + piece);
    text.remove_prefix(piece);
  }
}

// While failed_ is set, drain_ is not called, the buffered bytes are dropped and the result is
// false.
bool BufferedWriter::flush() {
  if (used_ > 0 && !failed_) failed_ = !drain_(buffer_.get(), used_);
  used_ = 0;
  return !failed_;
}
