#include "show_terminal.h"

#include "terminal.h"

namespace pixelvane {

ShowTerminal prepareShowTerminal() {
  ShowTerminal terminal;
  terminal.available = enableColourSequences(StandardStream::output);
  terminal.columns = terminalColumns(StandardStream::output).value_or(kShowColumns);
  return terminal;
}

}  // namespace pixelvane
