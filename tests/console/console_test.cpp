#include "console.h"

#include <gtest/gtest.h>

#include <string>

#include "console_recorder.h"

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
