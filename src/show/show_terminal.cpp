#include "show_terminal.h"

#include <cstddef>

#include "terminal.h"

namespace pixelvane {

ShowTerminal prepareShowTerminal() {
  ShowTerminal terminal;
  terminal.available = enableColourSequences(StandardStream::Output);
  const std::size_t columns = terminalColumns(StandardStream::Output);
  // A pipe or a file tells no width; neither does a terminal too wide to count.
  terminal.columns = columns == 0 || columns > 4096 ? kShowColumns : static_cast<int>(columns);
  return terminal;
}

}  // namespace pixelvane
