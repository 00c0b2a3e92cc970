#include "ansi_terminal.h"

#include <gtest/gtest.h>

#include "colour_choice.h"

#include <ostream>

namespace pixelvane {

namespace {

struct SequenceCase {
  std::uint16_t attribute;
  const char* sequence;
  friend std::ostream& operator<<(std::ostream& out, const SequenceCase& c) {
    return out << "attribute " << c.attribute;
  }
};

class AnsiSequence : public testing::TestWithParam<SequenceCase> {};

TEST_P(AnsiSequence, MapsWindowsColourBitsOntoAnsiColours) {
  EXPECT_EQ(ansiSequenceFor(GetParam().attribute), GetParam().sequence);
}

// The pairs the converter uses, and the corners of the table.
INSTANTIATE_TEST_SUITE_P(
    Attributes, AnsiSequence,
    testing::Values(SequenceCase{7, "\x1b[37;40m"},     // light grey on black
                    SequenceCase{30, "\x1b[93;44m"},    // yellow on blue
                    SequenceCase{14, "\x1b[93;40m"},    // yellow on black
                    SequenceCase{15, "\x1b[97;40m"},    // bright white on black
                    SequenceCase{9, "\x1b[94;40m"},     // light blue on black
                    SequenceCase{12, "\x1b[91;40m"},    // light red on black
                    SequenceCase{3, "\x1b[36;40m"},     // cyan on black
                    SequenceCase{0, "\x1b[30;40m"},     // black on black
                    SequenceCase{255, "\x1b[97;107m"},  // bright white on bright white
                    SequenceCase{0x45, "\x1b[35;41m"},  // magenta on red
                    SequenceCase{0x86, "\x1b[33;100m"}  // dark yellow on dark grey
                    ));

TEST(ColoursWanted, OnlyOnATerminalWithoutNoColor) {
  EXPECT_TRUE(coloursWanted(true, nullptr));
  EXPECT_TRUE(coloursWanted(true, ""));
  EXPECT_FALSE(coloursWanted(true, "1"));
  EXPECT_FALSE(coloursWanted(false, nullptr));
  EXPECT_FALSE(coloursWanted(false, ""));
}

}  // namespace

}  // namespace pixelvane
