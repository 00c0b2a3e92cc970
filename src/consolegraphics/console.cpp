/*
 * Holds text back until a colour change, an overflow or destruction sends it on, ahead of whatever
 * follows.
 */
#include "console.h"

Console::Console(ConsoleDevice& device, std::size_t capacity)
    : device_(device), capacity_(capacity), buffer_(std::make_unique<char[]>(capacity)) {}

Console::~Console() { flush(); }

void Console::setAttribute(std::uint16_t attribute) {
  flush();
  device_.setAttribute(attribute);
}

void Console::flush() {
  if (used_ == 0) return;
  device_.writeText(std::string_view(buffer_.get(), used_));
  used_ = 0;
}

void Console::spill(std::string_view text) {
  flush();
  // A text that would fill the buffer by itself goes straight to the device; used_ is already 0
  // after the flush.
  if (text.size() >= capacity_) {
    device_.writeText(text);
    return;
  }
  std::memcpy(buffer_.get(), text.data(), text.size());
  used_ = text.size();
}
