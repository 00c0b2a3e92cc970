#include "buffered_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <string>
#include <thread>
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

// What a drain aside saw: each piece and the thread that drained it, taken
// under a lock, since the pieces come from a thread of the writer's own.
struct AsideSink {
  std::mutex mutex;
  std::vector<std::string> pieces;
  std::vector<std::thread::id> drainers;
  std::size_t failAt = SIZE_MAX;  // the piece whose drain fails
  std::chrono::milliseconds pause{0};  // before each piece is taken
  BufferedWriter::Drain drain() {
    return [this](const char* data, std::size_t size) {
      std::this_thread::sleep_for(pause);
      const std::lock_guard lock(mutex);
      pieces.emplace_back(data, size);
      drainers.push_back(std::this_thread::get_id());
      return pieces.size() - 1 != failAt;
    };
  }
  std::string all() {
    const std::lock_guard lock(mutex);
    std::string joined;
    for (const auto& piece : pieces) joined += piece;
    return joined;
  }
};

// The same writes, through texts and reserved room alike.
void writeSome(BufferedWriter& writer, int rounds) {
  for (int n = 0; n < rounds; ++n) {
    writer.write("text " + std::to_string(n) + ";");
    char* out = writer.reserve(3);
    out[0] = 'r';
    out[1] = static_cast<char>('0' + n % 10);
    writer.advance(out + 2);
  }
}

// A drain aside gets the pieces a drain in turn gets, cut where it cuts
// them and in its order, on a thread of its own once a buffer is full; a
// script within one buffer is drained at its flush on the calling thread.
TEST(BufferedWriterAside, DrainsThePiecesADrainInTurnDrains) {
  for (const std::size_t capacity : {std::size_t{3}, std::size_t{7}, std::size_t{64}}) {
    for (const int rounds : {0, 1, 40, 2000}) {
      SCOPED_TRACE("buffers of " + std::to_string(capacity) + ", " + std::to_string(rounds) +
                   " rounds");
      Sink inTurn;
      {
        BufferedWriter writer(inTurn.drain(), capacity);
        writeSome(writer, rounds);
        ASSERT_TRUE(writer.flush());
      }
      AsideSink aside;
      BufferedWriter writer(aside.drain(), capacity, Draining::Aside);
      writeSome(writer, rounds);
      ASSERT_TRUE(writer.flush());
      const std::lock_guard lock(aside.mutex);
      EXPECT_EQ(aside.pieces, inTurn.pieces);
      const bool oneBuffer = inTurn.pieces.size() <= 1;
      for (const std::thread::id drainer : aside.drainers) {
        EXPECT_EQ(drainer == std::this_thread::get_id(), oneBuffer);
      }
    }
  }
}

// flush() returns once the last piece is drained, however long the drain
// takes; and the writer goes on after it.
TEST(BufferedWriterAside, FlushWaitsForEveryPieceHandedOver) {
  AsideSink aside;
  aside.pause = std::chrono::milliseconds(5);
  BufferedWriter writer(aside.drain(), 4, Draining::Aside);
  writer.write("abcdefghijklmnopqr");
  ASSERT_TRUE(writer.flush());
  EXPECT_EQ(aside.all(), "abcdefghijklmnopqr");
  writer.write("stuvwx");
  ASSERT_TRUE(writer.flush());
  EXPECT_EQ(aside.all(), "abcdefghijklmnopqrstuvwx");
}

// After a drain fails, nothing more is drained, and every flush says so.
TEST(BufferedWriterAside, DrainsNothingAfterAFailedDrain) {
  for (const std::size_t failing : {std::size_t{0}, std::size_t{2}}) {
    AsideSink aside;
    aside.failAt = failing;
    BufferedWriter writer(aside.drain(), 4, Draining::Aside);
    writer.write("abcdefghijklmnopqrstuvwxyz");
    EXPECT_FALSE(writer.flush());
    writer.write("more");
    EXPECT_FALSE(writer.flush());
    const std::lock_guard lock(aside.mutex);
    EXPECT_EQ(aside.pieces.size(), failing + 1);
  }
}

// What a drain throws on its own thread is thrown to the writer, as a drain
// in turn would throw it, and nothing more is drained.
TEST(BufferedWriterAside, ADrainsExceptionReachesTheWriter) {
  int drains = 0;
  BufferedWriter writer(
      [&drains](const char*, std::size_t) -> bool {
        ++drains;
        if (drains == 2) throw std::bad_alloc();
        return true;
      },
      4, Draining::Aside);
  EXPECT_THROW(
      {
        writer.write("abcdefghijklmnop");
        static_cast<void>(writer.flush());
      },
      std::bad_alloc);
  EXPECT_FALSE(writer.flush());
  EXPECT_EQ(drains, 2);
}

// A writer that goes without a flush waits for the drain under way and
// drops the rest: no drain runs once it is gone.
TEST(BufferedWriterAside, AWriterGoneDrainsNoMore) {
  AsideSink aside;
  aside.pause = std::chrono::milliseconds(5);
  bool gone = false;
  std::size_t drainedAfter = 0;
  {
    BufferedWriter writer(
        [&](const char* data, std::size_t size) {
          if (gone) ++drainedAfter;
          return aside.drain()(data, size);
        },
        4, Draining::Aside);
    writer.write("abcdefghijklmnopqrstuvwxyz");
  }
  gone = true;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(drainedAfter, 0U);
  const std::string drained = aside.all();
  EXPECT_LT(drained.size(), 26U);
  EXPECT_EQ(drained, std::string("abcdefghijklmnopqrstuvwxyz").substr(0, drained.size()));
}

// offer() hands a run of text to an idle drain aside at once, and the
// pieces still come in order; a drain not started, or in turn, is offered
// nothing.
TEST(BufferedWriterAside, AnOfferedRunIsDrainedBeforeTheBufferIsFull) {
  const std::string run(BufferedWriter::kLeastOffered + 10, 'r');
  {
    AsideSink notStarted;
    BufferedWriter writer(notStarted.drain(), 4 * run.size(), Draining::Aside);
    writer.write(run);
    writer.offer();
    ASSERT_TRUE(writer.flush());
    const std::lock_guard lock(notStarted.mutex);
    ASSERT_EQ(notStarted.drainers.size(), 1U);
    EXPECT_EQ(notStarted.drainers[0], std::this_thread::get_id());
  }
  AsideSink aside;
  BufferedWriter writer(aside.drain(), 4 * run.size(), Draining::Aside);
  writer.expect(8 * run.size());
  writer.write(run);
  writer.offer();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (aside.all().empty() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(aside.all(), run);
  writer.write("and the rest");
  ASSERT_TRUE(writer.flush());
  EXPECT_EQ(aside.all(), run + "and the rest");

  Sink inTurn;
  BufferedWriter turnWriter(inTurn.drain(), 4 * run.size());
  turnWriter.write(run);
  turnWriter.offer();
  EXPECT_TRUE(inTurn.pieces.empty());
}

// A writer told that more is coming than one buffer holds drains aside
// from its first byte; told less, a script within one buffer stays on the
// calling thread.
TEST(BufferedWriterAside, AnExpectedLongScriptDrainsAsideFromTheStart) {
  for (const std::uint64_t expected : {std::uint64_t{100}, std::uint64_t{1} << 20}) {
    AsideSink aside;
    BufferedWriter writer(aside.drain(), 64, Draining::Aside);
    writer.expect(expected);
    writer.write("a short opening");
    ASSERT_TRUE(writer.flush());
    const std::lock_guard lock(aside.mutex);
    ASSERT_EQ(aside.pieces, std::vector<std::string>{"a short opening"});
    EXPECT_EQ(aside.drainers[0] != std::this_thread::get_id(), expected > 64) << expected;
  }
}

}  // namespace

}  // namespace pixelvane
