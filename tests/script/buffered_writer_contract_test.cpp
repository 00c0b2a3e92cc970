// The buffer's contract, checked by an assert: this program compiles the
// buffer with asserts on in every build, the release builds too.
#include <gtest/gtest.h>

#include <cstddef>

#include "buffered_writer.h"

namespace pixelvane {

namespace {

// A writer with no room at all would loop forever in write(), so it stops
// at once instead.
TEST(BufferedWriterDeathTest, NoRoomAtAllStopsAtTheContract) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const BufferedWriter::Drain drain = [](const char*, std::size_t) { return true; };
  EXPECT_DEATH(BufferedWriter(drain, 0), "needs room for at least one byte");
}

}  // namespace

}  // namespace pixelvane
