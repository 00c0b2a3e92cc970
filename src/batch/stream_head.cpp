#include "stream_head.h"

#include <algorithm>

namespace pixelvane {

StreamHead::StreamHead(OpenedFile stream)
    : stream_(std::move(stream)), rest_(stream_.bytes()), joined_(head_, rest_), whole_(&joined_) {
  readHead();
}

StreamHead::StreamHead(std::istream& stream)
    : stream_(ReadRefusal{}), rest_(stream), joined_(head_, rest_), whole_(&joined_) {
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
  const int_type next = rest_.get();
  if (traits_type::eq_int_type(next, traits_type::eof())) return next;
  byte_ = traits_type::to_char_type(next);
  setg(&byte_, &byte_, &byte_ + 1);
  return next;
}

std::streamsize StreamHead::Joined::xsgetn(char* data, std::streamsize count) {
  std::streamsize total = 0;
  // What is buffered first: the head, or the byte underflow() took.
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
    rest_.read(data + total, count - total);
    total += std::max<std::streamsize>(rest_.gcount(), 0);
  }
  return total;
}

}  // namespace pixelvane
