// A read-only stream buffer that reads like a pipe: it cannot seek, and it
// hands over at most a few bytes at a time, so that every read of a reader
// may come back short.
#pragma once

#include <algorithm>
#include <cstddef>
#include <streambuf>
#include <string>
#include <string_view>

namespace pixelvane {

class UnseekableBuffer : public std::streambuf {
 public:
  explicit UnseekableBuffer(std::string_view bytes) : bytes_(bytes) {}
  template <typename Bytes>
  explicit UnseekableBuffer(const Bytes& bytes) : bytes_(bytes.begin(), bytes.end()) {}

 private:
  static constexpr std::size_t kPieceSize = 7;

  int_type underflow() override {
    if (next_ == bytes_.size()) return traits_type::eof();
    char* begin = bytes_.data() + next_;
    next_ += std::min(kPieceSize, bytes_.size() - next_);
    setg(begin, begin, bytes_.data() + next_);
    return traits_type::to_int_type(*begin);
  }

  std::string bytes_;
  std::size_t next_ = 0;
};

}  // namespace pixelvane
