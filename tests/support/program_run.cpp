// What the program runs share on every system.
#include "program_run.h"

#include <cstdlib>

namespace pixelvane {

std::chrono::milliseconds runDeadline() {
  const char* given = std::getenv("PIXELVANE_TEST_DEADLINE");
  const long seconds = given == nullptr ? 0 : std::strtol(given, nullptr, 10);
  // Unset, zero, negative or text that does not start with a number falls back to 120 s; "30"
  // gives 30,000 ms.
  return std::chrono::seconds(seconds > 0 ? seconds : 120);
}

std::string ProgramRun::ending() const {
  // Tested first, because a run killed at its deadline can also have a signal set and would
  // otherwise be reported by that signal.
  if (timedOut) return "killed at the deadline";
  if (signal != 0) return "signal " + std::to_string(signal);
  return "exit status " + std::to_string(status);
}

ProgramRun runProgram(const ProgramSetup& setup) { return RunningProgram(setup).finish(); }

std::filesystem::path builtProgram() { return std::filesystem::path(PIXELVANE_PROGRAM); }

std::filesystem::path programToStart(const ProgramSetup& setup) {
  return setup.program.empty() ? builtProgram() : setup.program;
}

}  // namespace pixelvane
