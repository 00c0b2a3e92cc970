// The first bytes of a pipe, read for the look before the run and given
// again to the load: the load reads the whole stream, however the pipe
// hands its bytes over.
#include "stream_head.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

namespace pixelvane {

namespace {

// A pipe that hands over at most `piece` bytes a read, as a slow writer's.
class Trickle final : public OpenedFile::Handle {
 public:
  Trickle(std::string bytes, std::size_t piece) : bytes_(std::move(bytes)), piece_(piece) {}
  std::size_t read(char* data, std::size_t size) override {
    const std::size_t count = std::min({size, piece_, bytes_.size() - at_});
    std::copy_n(bytes_.data() + at_, count, data);
    at_ += count;
    return count;
  }
  bool seekTo(std::uint64_t) override { return false; }

 private:
  std::string bytes_;
  std::size_t piece_;
  std::size_t at_ = 0;
};

std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t n = 0; n < size; ++n) bytes[n] = static_cast<char>(n % 251);
  return bytes;
}

TEST(StreamHead, TheLoadGetsTheWholeStream) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{54}, kStreamHeadBytes,
                                 kStreamHeadBytes + 1, std::size_t{200'000}}) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{65'536}}) {
      const std::string bytes = pattern(size);
      StreamHead stream(OpenedFile(std::make_unique<Trickle>(bytes, piece), true));
      EXPECT_TRUE(stream.head() == bytes.substr(0, kStreamHeadBytes)) << size << " / " << piece;
      // Reads of both kinds: one byte at a time, then in blocks.
      std::string whole;
      for (int n = 0; n < 10; ++n) {
        const int c = stream.whole().get();
        if (c == std::char_traits<char>::eof()) break;
        whole.push_back(static_cast<char>(c));
      }
      std::string block(5000, '\0');
      while (stream.whole().read(block.data(), static_cast<std::streamsize>(block.size())) ||
             stream.whole().gcount() > 0) {
        whole.append(block.data(), static_cast<std::size_t>(stream.whole().gcount()));
      }
      EXPECT_TRUE(whole == bytes) << size << " / " << piece << ": " << whole.size() << " bytes";
    }
  }
}

// A stream the head only borrows, as standard input: the same whole stream,
// and the stream itself read on where the head left it.
TEST(StreamHead, ABorrowedStreamGivesTheWholeStreamToo) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{54}, kStreamHeadBytes + 9}) {
    const std::string bytes = pattern(size);
    std::istringstream in(bytes);
    StreamHead stream(in);
    EXPECT_TRUE(stream.head() == bytes.substr(0, kStreamHeadBytes)) << size;
    const std::string whole(std::istreambuf_iterator<char>(stream.whole()), {});
    EXPECT_TRUE(whole == bytes) << size << ": " << whole.size() << " bytes";
  }
}

}  // namespace

}  // namespace pixelvane
