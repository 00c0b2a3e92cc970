#include "script_text.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace pixelvane::script_detail {

namespace {

// Room after the window for the NUL that ends the text and for the few bytes
// a match of a keyword may look at past it.
constexpr std::size_t kPadding = 16;

}  // namespace

ScriptText::ScriptText(ForwardReader& source)
    : source_(source), window_(new char[kFirstWindow + kPadding]) {
  std::memset(window_.get(), 0, kFirstWindow + kPadding);
}

bool ScriptText::fill() {
  if (ended_) return false;
  if (begin_ > 0) {
    std::memmove(window_.get(), window_.get() + begin_, end_ - begin_);
    windowOffset_ += begin_;
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == size_ && size_ == kWindow) return false;
  if ((end_ == size_ || filledWindow_) && size_ < kWindow) {
    // The text has filled the window: twice the room for what follows.
    const std::size_t grown = std::min(2 * size_, kWindow);
    std::unique_ptr<char[]> window(new char[grown + kPadding]);
    std::memcpy(window.get(), window_.get(), end_);
    std::memset(window.get() + end_, 0, grown + kPadding - end_);
    window_ = std::move(window);
    size_ = grown;
  }
  const std::size_t want = size_ - end_;
  const std::size_t got =
      source_.read(reinterpret_cast<std::uint8_t*>(window_.get() + end_), want);
  end_ += got;
  filledWindow_ = got == want;
  if (got < want) {
    ended_ = true;
    window_[end_] = '\0';
  }
  return got > 0;
}

void ScriptText::fillTo(std::size_t count) {
  while (available() < count && fill()) {
  }
}

}  // namespace pixelvane::script_detail
