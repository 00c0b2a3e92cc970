#include "stream_head.h"

#include <algorithm>

namespace pixelvane {

namespace {

// The bytes read at a time after the head by a reader that takes a few at
// a time; larger reads go straight to the stream.
constexpr std::size_t kBlockBytes = std::size_t{1} << 16;

}  // namespace

StreamHead::StreamHead(OpenedFile stream)
    : stream_(std::move(stream)), rest_(stream_.bytes()), joined_(head_, rest_), whole_(&joined_) {
  readHead();
}

StreamHead::StreamHead(std::istream& stream)
    : stream_(Failure{}), rest_(stream), joined_(head_, rest_), whole_(&joined_) {
  readHead();
}

void StreamHead::readHead() {
  head_.resize(kStreamHeadBytes);
  rest_.read(head_.data(), static_cast<std::streamsize>(head_.size()));
  head_.resize(static_cast<std::size_t>(std::max<std::streamsize>(rest_.gcount(), 0)));
  rest_.clear();
}

StreamHead::Joined::int_type StreamHead::Joined::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (!headGiven_) {
    headGiven_ = true;
    if (!head_.empty()) {
      setg(head_.data(), head_.data(), head_.data() + head_.size());
      return traits_type::to_int_type(*gptr());
    }
  }
  block_.resize(kBlockBytes);
  rest_.read(block_.data(), static_cast<std::streamsize>(block_.size()));
  const std::streamsize got = std::max<std::streamsize>(rest_.gcount(), 0);
  if (got == 0) return traits_type::eof();
  setg(block_.data(), block_.data(), block_.data() + got);
  return traits_type::to_int_type(*gptr());
}

std::streamsize StreamHead::Joined::xsgetn(char* data, std::streamsize count) {
  std::streamsize total = 0;
  // What is buffered first: the head, or the block underflow() read.
  while (total < count && (gptr() < egptr() || !headGiven_)) {
    if (gptr() == egptr() && traits_type::eq_int_type(underflow(), traits_type::eof())) {
      return total;
    }
    const std::streamsize taken = std::min<std::streamsize>(egptr() - gptr(), count - total);
    std::copy(gptr(), gptr() + taken, data + total);
    gbump(static_cast<int>(taken));
    total += taken;
  }
  if (total < count) {
    // With a full 4096-byte head, a first request for 5000 bytes copies 4096 above and reads the
    // other 904 here, without the one-byte buffer.
    rest_.read(data + total, count - total);
    total += std::max<std::streamsize>(rest_.gcount(), 0);
  }
  return total;
}

}  // namespace pixelvane
