// A console device for tests: keeps what was written and every colour change.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"

namespace pixelvane {

class ConsoleRecorder : public ConsoleDevice {
 public:
  // A recorder keeps every byte, like a pipe; one made with `drawsOnScreen`
  // tells the console that it stands for a terminal.
  explicit ConsoleRecorder(bool drawsOnScreen = false) : drawsOnScreen_(drawsOnScreen) {}

  void writeText(std::string_view bytes) override {
    text_ += bytes;
    transcript_ += bytes;
    ++writes_;
  }
  void setAttribute(std::uint16_t attribute) override {
    attributes_.push_back(attribute);
    transcript_ += "{" + std::to_string(attribute) + "}";
  }
  bool drawsOnScreen() const override { return drawsOnScreen_; }

  // The bytes as a redirected standard output would hold them.
  const std::string& text() const { return text_; }
  // The text with each colour change shown in place as "{attribute}".
  const std::string& transcript() const { return transcript_; }
  const std::vector<std::uint16_t>& attributes() const { return attributes_; }
  int writes() const { return writes_; }

 private:
  bool drawsOnScreen_;
  std::string text_;
  std::string transcript_;
  std::vector<std::uint16_t> attributes_;
  int writes_ = 0;
};

}  // namespace pixelvane
