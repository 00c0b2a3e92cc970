/*
 * Runs the buffer against a sink that records each piece offered and answers with a result the
 * test can switch.
 */
#include "buffered_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pixelvane {

namespace {

struct Sink {
  std::vector<std::string> pieces;
  bool accept = true;
  BufferedWriter::Drain drain() {
    // Holds the sink's address and reads accept at each call, so the sink must outlive the writer
    // and stay in place.
    return [this](const char* data, std::size_t size) {
      pieces.emplace_back(data, size);
      return accept;
    };
  }
  std::string all() const {
    std::string joined;
    for (const auto& piece : pieces) joined += piece;
    return joined;
  }
};

TEST(BufferedWriter, HandsOverFullBuffersAndTheRestOnFlush) {
  Sink sink;
  BufferedWriter writer(sink.drain(), 4);
  writer.write("abcdefghij");
  // With room for four bytes, two full pieces leave during write() and "ij" waits for flush().
  EXPECT_EQ(sink.pieces, (std::vector<std::string>{"abcd", "efgh"}));
  EXPECT_TRUE(writer.flush());
  EXPECT_EQ(sink.all(), "abcdefghij");
}

TEST(BufferedWriter, ReservedRoomIsWrittenInPlace) {
  Sink sink;
  BufferedWriter writer(sink.drain(), 8);
  writer.write("12345");
  char* out = writer.reserve(4);  // does not fit behind "12345": they go first
  EXPECT_EQ(sink.all(), "12345");
  out[0] = 'x';
  out[1] = 'y';
  // Only two of the four reserved bytes were filled; the end passed here leaves out the rest.
  writer.advance(out + 2);
  EXPECT_TRUE(writer.flush());
  EXPECT_EQ(sink.all(), "12345xy");
}

TEST(BufferedWriter, DropsEverythingAfterAFailedDrain) {
  Sink sink;
  sink.accept = false;
  BufferedWriter writer(sink.drain(), 4);
  writer.write("abcdef");
  EXPECT_FALSE(writer.flush());
  EXPECT_EQ(sink.pieces.size(), 1U);  // nothing offered after the failure
  // The sink would accept again, but the failure sticks: "more" is never offered.
  sink.accept = true;
  writer.write("more");
  EXPECT_FALSE(writer.flush());
  EXPECT_EQ(sink.pieces.size(), 1U);
}

}  // namespace

}  // namespace pixelvane
