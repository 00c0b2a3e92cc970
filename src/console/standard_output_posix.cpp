// Standard output on POSIX systems: plain bytes to file descriptor 1, with
// colours as escape sequences when a terminal is attached.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "ansi_terminal.h"
#include "standard_output.h"

namespace pixelvane {

namespace {

void writeAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // output gone: nothing useful left to do with it
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

class PosixStandardOutput final : public StandardOutputDevice {
 public:
  PosixStandardOutput()
      : terminal_(::isatty(STDOUT_FILENO) == 1),
        colours_(coloursWanted(terminal_, std::getenv("NO_COLOR"))) {}

  void writeText(std::string_view bytes) override { writeAll(bytes); }

  void setAttribute(std::uint16_t attribute) override {
    if (colours_) writeAll(ansiSequenceFor(attribute));
  }

  bool drawsOnScreen() const override { return terminal_; }

  bool showsColours() const override { return colours_; }

  void restoreColours() override {
    if (colours_) writeAll(kAnsiReset);
  }

  ColourReset colourReset() const override {
    return colours_ ? ColourReset{kAnsiReset, std::nullopt} : ColourReset{};
  }

 private:
  bool terminal_;
  bool colours_;
};

}  // namespace

std::unique_ptr<StandardOutputDevice> makeStandardOutputDevice() {
  return std::make_unique<PosixStandardOutput>();
}

}  // namespace pixelvane
