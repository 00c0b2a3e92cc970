// Buffered console output with colour changes kept in order with the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace pixelvane {

// Where console text and colours finally go: a terminal, a Windows console,
// or a recorder in tests.
class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;
  // Writes bytes exactly as given.
  virtual void writeText(std::string_view bytes) = 0;
  // Text written after this call takes the colours of a Windows console
  // character attribute: bits 0-3 foreground, bits 4-7 background
  // (1 blue, 2 green, 4 red, 8 intensity in each nibble).
  virtual void setAttribute(std::uint16_t attribute) = 0;
  // True when the text is drawn on a screen as it arrives (a terminal or a
  // console window): there, text that only redraws what the screen already
  // shows may be left out. False where every byte is kept (a pipe, a file, a
  // recorder in tests). Asked once, when a console is made over the device.
  virtual bool drawsOnScreen() const { return false; }
};

// Collects text in a buffer and hands it to the device in large pieces, so
// that writing a few bytes per pixel costs no system call. A colour change
// first hands over the text written before it.
class Console {
 public:
  explicit Console(ConsoleDevice& device, std::size_t capacity = std::size_t{64} * 1024);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void write(std::string_view text) {
    if (text.size() > capacity_ - used_) {
      spill(text);
      return;
    }
    std::memcpy(buffer_.get() + used_, text.data(), text.size());
    used_ += text.size();
  }
  // The same as `count` calls of write(text), with one copy per buffer fill
  // instead of one per call.
  void writeRepeated(std::string_view text, std::size_t count);
  void setAttribute(std::uint16_t attribute);
  // Hands all buffered text to the device.
  void flush();
  // Whether the device draws on a screen (ConsoleDevice::drawsOnScreen).
  bool drawsOnScreen() const { return drawsOnScreen_; }

 private:
  void spill(std::string_view text);

  ConsoleDevice& device_;
  std::size_t capacity_;
  bool drawsOnScreen_;
  std::size_t used_ = 0;
  std::unique_ptr<char[]> buffer_;
};

}  // namespace pixelvane
