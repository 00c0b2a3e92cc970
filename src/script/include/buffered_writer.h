// A large output buffer in front of a file, so that the script's many small
// pieces reach the system in few large writes.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

namespace pixelvane {

class BufferedWriter {
 public:
  // `drain` receives each full buffer; it returns false when the bytes could
  // not be written, after which everything else is dropped.
  using Drain = std::function<bool(const char* data, std::size_t size)>;

  // `capacity` must be at least 1.
  explicit BufferedWriter(Drain drain, std::size_t capacity = std::size_t{1} << 20);
  BufferedWriter(const BufferedWriter&) = delete;
  BufferedWriter& operator=(const BufferedWriter&) = delete;

  // Room for at least `size` bytes (at most the capacity); write into it and
  // hand the end of what was written to advance().
  char* reserve(std::size_t size) {
    // A failed drain is kept, and flush() reports it at the end.
    if (capacity_ - used_ < size) static_cast<void>(flush());
    return buffer_.get() + used_;
  }
  void advance(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }

  void write(std::string_view text);
  // Hands the buffered bytes to the drain; false once any drain has failed.
  [[nodiscard]] bool flush();

  std::size_t capacity() const { return capacity_; }

 private:
  Drain drain_;
  std::size_t capacity_;
  std::size_t used_ = 0;
  bool failed_ = false;
  std::unique_ptr<char[]> buffer_;
};

}  // namespace pixelvane
