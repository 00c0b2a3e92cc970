/*
 * Checks the answer of consoleClosesWithProgram for several ways of starting the program: each row
 * gives it three facts and the answer expected.
 */
#include "console_ownership.h"

#include <gtest/gtest.h>

#include <ostream>

namespace pixelvane {

namespace {

// The stream operator makes a failing case print its name, where GoogleTest would otherwise dump
// the struct's bytes.
struct ConsoleCase {
  const char* name;
  unsigned long processesOnConsole;
  bool inputIsConsole;
  bool hostTerminal;
  bool holdOpen;
  friend std::ostream& operator<<(std::ostream& out, const ConsoleCase& c) { return out << c.name; }
};

class ConsoleOwnership : public testing::TestWithParam<ConsoleCase> {};

TEST_P(ConsoleOwnership, HoldsOnlyAWindowOfItsOwnThatAUserCanAnswer) {
  EXPECT_EQ(consoleClosesWithProgram(GetParam().processesOnConsole, GetParam().inputIsConsole,
                                     GetParam().hostTerminal),
            GetParam().holdOpen);
}

// Only the first row expects true; the pipe and Wine rows each change one fact of it, and that
// alone turns the answer. Names become test name suffixes, so they must be unique and hold no
// spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Starts, ConsoleOwnership,
    testing::Values(ConsoleCase{"DroppedInExplorer", 1, true, false, true},
                    ConsoleCase{"FromCmdOrPowerShell", 2, true, false, false},
                    ConsoleCase{"FromAScriptInCmd", 3, true, false, false},
                    ConsoleCase{"OwnConsoleInputFromAPipe", 1, false, false, false},
                    ConsoleCase{"NoConsoleAtAll", 0, false, false, false},
                    ConsoleCase{"WineOnAHostTerminal", 1, true, true, false}),
    [](const testing::TestParamInfo<ConsoleCase>& param) { return std::string(param.param.name); });

}  // namespace

}  // namespace pixelvane
