// Standard output on Windows: colours through the console's own character
// attributes, never escape sequences, and text as raw bytes so that a
// redirected output holds exactly what Linux writes (no LF to CR LF
// translation of console text).
#include <windows.h>

#include <cstdlib>

#include "standard_output.h"

namespace pixelvane {

namespace {

// The handle is asked for afresh on every call, as the console API expects:
// it may change while the program runs.
HANDLE standardOutput() { return GetStdHandle(STD_OUTPUT_HANDLE); }

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

class WindowsStandardOutput final : public StandardOutputDevice {
 public:
  WindowsStandardOutput()
      : console_(isConsole(standardOutput())),
        colours_(coloursWanted(console_, std::getenv("NO_COLOR"))) {}

  void writeText(std::string_view bytes) override {
    const HANDLE out = standardOutput();
    while (!bytes.empty()) {
      DWORD written = 0;
      const DWORD piece = bytes.size() > 0x10000 ? 0x10000 : static_cast<DWORD>(bytes.size());
      if (WriteFile(out, bytes.data(), piece, &written, nullptr) == 0 || written == 0) {
        return;  // output gone: nothing useful left to do with it
      }
      bytes.remove_prefix(written);
    }
  }

  void setAttribute(std::uint16_t attribute) override {
    if (colours_) SetConsoleTextAttribute(standardOutput(), attribute);
  }

  bool drawsOnScreen() const override { return console_; }

  bool showsColours() const override { return colours_; }

  void restoreColours() override {
    if (colours_) SetConsoleTextAttribute(standardOutput(), kPlainGrey);
  }

  ColourReset colourReset() const override {
    return colours_ ? ColourReset{{}, kPlainGrey} : ColourReset{};
  }

 private:
  bool console_;
  bool colours_;
};

}  // namespace

std::unique_ptr<StandardOutputDevice> makeStandardOutputDevice() {
  return std::make_unique<WindowsStandardOutput>();
}

}  // namespace pixelvane
