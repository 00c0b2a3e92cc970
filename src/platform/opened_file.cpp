// What opened files share on every system: the buffer that reads their
// handle; the halves that open one are opened_file_posix.cpp and
// opened_file_windows.cpp.
#include "opened_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <streambuf>

namespace pixelvane {

// Reads the handle in pieces of 64 KiB, and a large read straight into the
// caller's memory. It knows its own position, so telling it costs no system
// call and works on a pipe; a seek asks the handle, which refuses on a pipe.
class OpenedFile::Buffer final : public std::streambuf {
 public:
  explicit Buffer(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    const std::size_t got = handle_->read(piece_.data(), piece_.size());
    if (got == 0) return traits_type::eof();
    position_ += got;
    setg(piece_.data(), piece_.data(), piece_.data() + got);
    return traits_type::to_int_type(*gptr());
  }

  std::streamsize xsgetn(char* data, std::streamsize count) override {
    std::streamsize total = 0;
    while (total < count) {
      const std::streamsize buffered = egptr() - gptr();
      if (buffered > 0) {
        const std::streamsize taken = std::min(buffered, count - total);
        std::memcpy(data + total, gptr(), static_cast<std::size_t>(taken));
        gbump(static_cast<int>(taken));
        total += taken;
        continue;
      }
      const auto wanted = static_cast<std::size_t>(count - total);
      if (wanted < piece_.size()) {
        if (traits_type::eq_int_type(underflow(), traits_type::eof())) break;
        continue;
      }
      const std::size_t got = handle_->read(data + total, wanted);
      if (got == 0) break;
      position_ += got;
      total += static_cast<std::streamsize>(got);
    }
    return total;
  }

  pos_type seekoff(off_type offset, std::ios_base::seekdir direction,
                   std::ios_base::openmode) override {
    // The position of the next byte the reader gets.
    const auto here = static_cast<off_type>(position_) - static_cast<off_type>(egptr() - gptr());
    if (direction == std::ios_base::cur && offset == 0) return here;
    if (direction == std::ios_base::cur) return seekTo(here + offset);
    if (direction == std::ios_base::beg) return seekTo(offset);
    return pos_type(off_type(-1));
  }

  pos_type seekpos(pos_type position, std::ios_base::openmode) override {
    return seekTo(off_type(position));
  }

 private:
  pos_type seekTo(off_type target) {
    if (target < 0 || !handle_->seekTo(static_cast<std::uint64_t>(target))) {
      return pos_type(off_type(-1));
    }
    position_ = static_cast<std::uint64_t>(target);
    setg(piece_.data(), piece_.data(), piece_.data());
    return pos_type(target);
  }

  std::unique_ptr<Handle> handle_;
  // Not zeroed: a byte of it is only read after the handle has filled it,
  // and zeroing would touch its 16 pages at every opening.
  std::array<char, std::size_t{1} << 16> piece_;
  std::uint64_t position_ = 0;  // of the end of what the handle has given
};

OpenedFile::OpenedFile(Failure failure) : failure_(std::move(failure)) {}

OpenedFile::OpenedFile(std::unique_ptr<Handle> handle, bool stream)
    : stream_(stream),
      handle_(handle.get()),
      buffer_(std::make_unique<Buffer>(std::move(handle))),
      in_(std::make_unique<std::istream>(buffer_.get())) {}

OpenedFile::OpenedFile(OpenedFile&&) noexcept = default;
OpenedFile& OpenedFile::operator=(OpenedFile&&) noexcept = default;
OpenedFile::~OpenedFile() = default;

}  // namespace pixelvane
