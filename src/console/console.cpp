/*
 * Text gathers in one buffer and leaves through flush, which a colour change, a text that does not
 * fit and destruction trigger, so the device receives it in the order written.
 */
#include "console.h"

#include <algorithm>

namespace pixelvane {

Console::Console(ConsoleDevice& device, std::size_t capacity)
    : device_(device),
      capacity_(capacity),
      drawsOnScreen_(device.drawsOnScreen()),
      buffer_(std::make_unique<char[]>(capacity)) {}

// The device must outlive the console, because the last buffered text goes to it here.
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
  if (text.size() >= capacity_) {
    device_.writeText(text);
    return;
  }
  std::memcpy(buffer_.get(), text.data(), text.size());
  used_ = text.size();
}

void Console::writeRepeated(std::string_view text, std::size_t count) {
  // An empty text would divide by zero below.
  if (text.empty()) return;
  // Such a text does not fit even into an empty buffer, so the loop below would flush forever.
  if (text.size() > capacity_) {
    for (; count > 0; --count) write(text);
    return;
  }
  while (count > 0) {
    const std::size_t fits = (capacity_ - used_) / text.size();
    if (fits == 0) {
      flush();
      continue;
    }
    const std::size_t copies = std::min(fits, count);
    const std::size_t total = copies * text.size();
    char* const at = buffer_.get() + used_;
    std::memcpy(at, text.data(), text.size());
    // Each copy doubles what is there, so a full buffer takes few memcpy calls.
    for (std::size_t filled = text.size(); filled < total;) {
      // The last piece is cut to what remains: ten copies of 3 bytes grow through 3, 6, 12, 24 and
      // 30.
      const std::size_t piece = std::min(filled, total - filled);
      std::memcpy(at + filled, at, piece);
      filled += piece;
    }
    used_ += total;
    count -= copies;
  }
}

}  // namespace pixelvane
