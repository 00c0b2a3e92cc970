#include "script_text.h"

#include <cstring>

namespace pixelvane::script_detail {

namespace {

// Room after the window for the NUL that ends the text and for the few bytes
// a match of a keyword may look at past it.
constexpr std::size_t kPadding = 16;

}  // namespace

ScriptText::ScriptText(ForwardReader& source)
    : source_(source), window_(new char[kWindow + kPadding]()) {}

bool ScriptText::fill() {
  if (ended_) return false;
  if (begin_ > 0) {
    std::memmove(window_.get(), window_.get() + begin_, end_ - begin_);
    windowOffset_ += begin_;
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == kWindow) return false;
  const std::size_t want = kWindow - end_;
  const std::size_t got =
      source_.read(reinterpret_cast<std::uint8_t*>(window_.get() + end_), want);
  end_ += got;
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
