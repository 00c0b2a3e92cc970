/*
 * Runs Console against a ConsoleRecorder, which keeps the text, colour changes and number of
 * writes that reach the device. A Console gathers text up to the capacity it was given and passes
 * it on when the next text does not fit, on a flush, or when it is destroyed. Several tests
 * therefore close the Console's scope before they read the recorder. The parameterised test
 * compares writeRepeated with a loop of single writes.
 */
#include "console.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "console_recorder.h"

namespace pixelvane {

TEST(Console, KeepsTextAndColourChangesInOrder) {
  ConsoleRecorder device;
  {
    Console console(device, 16);
    console.write("ab");
    console.setAttribute(30);
    console.write("cd");
    console.write("ef");
    console.setAttribute(7);
  }
  EXPECT_EQ(device.transcript(), "ab{30}cdef{7}");
}

TEST(Console, HoldsTextUntilFlushedOrFull) {
  ConsoleRecorder device;
  Console console(device, 8);
  console.write("1234");
  EXPECT_EQ(device.text(), "");
  console.write("5678");
  EXPECT_EQ(device.text(), "");
  console.write("9");  // no room left: the first eight go out
  EXPECT_EQ(device.text(), "12345678");
  console.flush();
  EXPECT_EQ(device.text(), "123456789");
  console.flush();  // nothing new: no empty write
  EXPECT_EQ(device.writes(), 2);
}

TEST(Console, PassesTextLargerThanItsBufferThroughWhole) {
  ConsoleRecorder device;
  Console console(device, 4);
  console.write("ab");
  // Ten bytes can never fit a buffer of four, and the waiting "ab" has to leave first or the order
  // would break.
  console.write("0123456789");
  console.write("z");
  console.flush();
  EXPECT_EQ(device.text(), "ab0123456789z");
}

TEST(Console, FlushesWhatIsLeftWhenDestroyed) {
  ConsoleRecorder device;
  { Console(device).write("left over"); }
  EXPECT_EQ(device.text(), "left over");
}

struct RepeatCase {
  std::size_t capacity;
  std::string text;
  std::size_t count;
  friend std::ostream& operator<<(std::ostream& out, const RepeatCase& c) {
    return out << c.count << " x " << c.text.size() << " bytes, buffer " << c.capacity;
  }
};

class ConsoleRepeat : public ::testing::TestWithParam<RepeatCase> {};

// Repeating must give exactly what as many single writes give, in the same
// pieces, whatever the buffer size: full buffers, a text bigger than the
// buffer, a count of zero, text already waiting in the buffer.
TEST_P(ConsoleRepeat, GivesTheSameDeviceWritesAsSingleWrites) {
  const RepeatCase& c = GetParam();
  ConsoleRecorder repeated;
  ConsoleRecorder single;
  {
    Console a(repeated, c.capacity);
    Console b(single, c.capacity);
    a.write("<");
    b.write("<");
    a.writeRepeated(c.text, c.count);
    for (std::size_t n = 0; n < c.count; ++n) b.write(c.text);
    a.write(">");
    b.write(">");
  }
  // Built without a Console, so a mistake shared by both ways of writing still shows.
  std::string expected = "<";
  for (std::size_t n = 0; n < c.count; ++n) expected += c.text;
  expected += ">";
  EXPECT_EQ(repeated.text(), expected);
  EXPECT_EQ(repeated.transcript(), single.transcript());
  EXPECT_EQ(repeated.writes(), single.writes());
}

// The text with 42% is ten bytes, so after "<" six copies make 61 and fit in 64, while a seventh
// makes 71 and does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleRepeat,
    ::testing::Values(RepeatCase{64, "\b\b\b\b\b  42%", 0}, RepeatCase{64, "\b\b\b\b\b  42%", 1},
                      RepeatCase{64, "\b\b\b\b\b  42%", 6}, RepeatCase{64, "\b\b\b\b\b  42%", 7},
                      RepeatCase{64, "\b\b\b\b\b 100%", 1000}, RepeatCase{10, "abc", 25},
                      RepeatCase{4, "abcdef", 3}, RepeatCase{1 << 16, "xy", 100000}));

}  // namespace pixelvane
