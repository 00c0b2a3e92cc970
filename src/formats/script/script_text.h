// The text of a script as the reader sees it: a window of fixed size onto
// the file, moved forward as the text is taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "forward_reader.h"

namespace pixelvane::script_detail {

class ScriptText {
 public:
  // The most bytes held at once. The window starts smaller and doubles
  // while the text fills it, so that a short script takes little memory.
  static constexpr std::size_t kWindow = std::size_t{1} << 20;
  static constexpr std::size_t kFirstWindow = std::size_t{1} << 14;

  explicit ScriptText(ForwardReader& source);

  // The bytes read and not yet taken. The byte at end() may always be read;
  // once the file has ended it is a NUL.
  const char* begin() const { return window_.get() + begin_; }
  const char* end() const { return window_.get() + end_; }
  std::size_t available() const { return end_ - begin_; }

  // Takes the bytes up to `to`, which lies between begin() and end().
  void take(const char* to) { begin_ = static_cast<std::size_t>(to - window_.get()); }

  // Keeps the bytes not taken and reads more after them; false when none
  // came, at the end of the file or with the window full.
  bool fill();
  // Fills until at least `count` bytes are there, or the file has ended.
  void fillTo(std::size_t count);

  bool ended() const { return ended_; }
  // The window at its largest, and all of it not yet taken.
  bool full() const { return begin_ == 0 && end_ == kWindow; }

  // The file offset of a byte in the window.
  std::uint64_t offsetOf(const char* at) const {
    return windowOffset_ + static_cast<std::uint64_t>(at - window_.get());
  }

 private:
  ForwardReader& source_;
  std::unique_ptr<char[]> window_;
  std::size_t size_ = kFirstWindow;  // the window's bytes, without its padding
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::uint64_t windowOffset_ = 0;  // of window_[0]
  bool ended_ = false;
  bool filledWindow_ = false;  // the last read filled the window: more text may follow
};

}  // namespace pixelvane::script_detail
