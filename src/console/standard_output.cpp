// Standard output as a console device, on the platform's terminal writer:
// text as raw bytes on every system, so that a redirected output holds
// exactly the same bytes everywhere; colours as escape sequences on POSIX
// terminals and as character attributes on a Windows console.
#include "standard_output.h"

#include <cstdlib>

#include "ansi_terminal.h"
#include "colour_choice.h"
#include "terminal.h"

namespace pixelvane {

bool coloursWanted(bool outputShowsColours, const char* noColor) {
  return outputShowsColours && (noColor == nullptr || noColor[0] == '\0');
}

namespace {

class StandardOutput final : public StandardOutputDevice {
 public:
  StandardOutput()
      : terminal_(isTerminal(StandardStream::Output)),
        colours_(coloursWanted(terminal_, std::getenv("NO_COLOR"))),
        byAttribute_(terminalColours() == TerminalColours::ConsoleAttributes) {}

  // A write that fails leaves nothing useful to do with the output: the
  // dialogue goes on, as it would with nobody watching.
  void writeText(std::string_view bytes) override {
    static_cast<void>(writeBytesToStream(StandardStream::Output, bytes));
  }

  void setAttribute(std::uint16_t attribute) override {
    if (!colours_) return;
    if (byAttribute_) {
      setConsoleAttribute(StandardStream::Output, attribute);
    } else {
      writeText(ansiSequenceFor(attribute));
    }
  }

  bool drawsOnScreen() const override { return terminal_; }

  void restoreColours() override {
    if (!colours_) return;
    if (byAttribute_) {
      setConsoleAttribute(StandardStream::Output, kPlainGrey);
    } else {
      writeText(kAnsiReset);
    }
  }

  ColourReset colourReset() const override {
    if (!colours_) return {};
    return byAttribute_ ? ColourReset{{}, kPlainGrey} : ColourReset{kAnsiReset, std::nullopt};
  }

 private:
  bool terminal_;
  bool colours_;
  bool byAttribute_;  // the console takes colours as attributes, not as escape sequences
};

}  // namespace

std::unique_ptr<StandardOutputDevice> makeStandardOutputDevice() {
  return std::make_unique<StandardOutput>();
}

}  // namespace pixelvane
