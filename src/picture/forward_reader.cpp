#include "forward_reader.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <istream>
#include <limits>

namespace pixelvane {

namespace {

// Gaps up to this size are read and dropped; seeking costs more than that.
constexpr std::uint64_t kSeekThreshold = std::uint64_t{1} << 16;

// Largest single read or ignore request, well inside std::streamsize on every
// platform.
constexpr std::uint64_t kMaxRequest = std::uint64_t{1} << 30;

}  // namespace

std::span<const std::uint8_t> ForwardReader::peek(std::size_t count) {
  count = std::min(count, kMaxPeek);
  // Bytes peeked at before and not read since move to the front, so that
  // what follows them is read after them.
  if (headAt_ > 0) {
    std::memmove(head_.data(), head_.data() + headAt_, headSize_ - headAt_);
    headSize_ -= headAt_;
    headAt_ = 0;
  }
  if (headSize_ < count) headSize_ += readStream(head_.data() + headSize_, count - headSize_);
  return {head_.data(), std::min(count, headSize_)};
}

std::size_t ForwardReader::read(std::uint8_t* dst, std::size_t count) {
  const std::size_t peeked = std::min(count, headSize_ - headAt_);
  if (peeked > 0) {
    std::memcpy(dst, head_.data() + headAt_, peeked);
    headAt_ += peeked;
    offset_ += peeked;
  }
  const std::size_t got = readStream(dst + peeked, count - peeked);
  offset_ += got;
  return peeked + got;
}

std::size_t ForwardReader::readStream(std::uint8_t* dst, std::size_t count) {
  std::size_t total = 0;
  while (total < count && !ended_) {
    const auto want =
        static_cast<std::streamsize>(std::min<std::uint64_t>(count - total, kMaxRequest));
    try {
      in_.read(reinterpret_cast<char*>(dst + total), want);
    } catch (const std::ios_base::failure&) {
      // A caller's stream with exceptions enabled: its end is just an end here.
      ended_ = true;
    }
    const auto got = static_cast<std::size_t>(std::max<std::streamsize>(in_.gcount(), 0));
    total += got;
    if (got < static_cast<std::size_t>(want)) ended_ = true;
  }
  return total;
}

void ForwardReader::skipTo(std::uint64_t target) {
  if (target <= offset_) return;
  const auto peeked =
      static_cast<std::size_t>(std::min<std::uint64_t>(target - offset_, headSize_ - headAt_));
  headAt_ += peeked;
  offset_ += peeked;
  if (ended_ || target == offset_) return;
  const std::uint64_t gap = target - offset_;
  if (gap > kSeekThreshold && seekForward(gap)) {
    offset_ = target;
    return;
  }
  discard(gap);
}

bool ForwardReader::rewind() {
  assert(file_ != nullptr && "only a regular file is read again");
  in_.clear();
  try {
    in_.seekg(0);
  } catch (const std::ios_base::failure&) {
    in_.clear();
    return false;
  }
  if (in_.fail()) {
    in_.clear();
    return false;
  }
  offset_ = 0;
  ended_ = false;
  headAt_ = 0;
  headSize_ = 0;
  return true;
}

bool ForwardReader::seekForward(std::uint64_t count) {
  try {
    const std::istream::pos_type here = in_.tellg();
    if (here != std::istream::pos_type(-1)) {
      in_.seekg(here + static_cast<std::streamoff>(count));
      if (!in_.fail()) return true;
    }
  } catch (const std::ios_base::failure&) {
    // Handled below like any refused seek.
  }
  // Pipes cannot seek at all and in-memory streams refuse to seek past their
  // end; the caller reads the gap instead.
  in_.clear();
  return false;
}

void ForwardReader::discard(std::uint64_t count) {
  while (count > 0 && !ended_) {
    const std::uint64_t want = std::min(count, kMaxRequest);
    try {
      in_.ignore(static_cast<std::streamsize>(want));
    } catch (const std::ios_base::failure&) {
      ended_ = true;
    }
    const auto got = static_cast<std::uint64_t>(std::max<std::streamsize>(in_.gcount(), 0));
    offset_ += got;
    count -= got;
    if (got < want) ended_ = true;
  }
}

}  // namespace pixelvane
