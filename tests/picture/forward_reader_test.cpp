// The readers' stream access: bytes looked at before a reader is chosen are
// read again by that reader, on streams that cannot seek back as well.
#include "forward_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "picture_loading.h"

namespace pixelvane {

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes counting(std::size_t count) {
  Bytes bytes(count);
  for (std::size_t n = 0; n < count; ++n) bytes[n] = static_cast<std::uint8_t>(n);
  return bytes;
}

struct Case {
  const char* name;
  std::size_t fileBytes;
  std::size_t peeked;
};

// Peeking, then reading in pieces and skipping, gives the bytes and offsets
// a plain read gives; over an in-memory stream and one that cannot seek.
TEST(ForwardReader, PeekedBytesAreReadAgain) {
  const Case cases[] = {{"LongerThanThePeek", 40, 8},
                        {"ShorterThanThePeek", 3, 8},
                        {"Empty", 0, 2},
                        {"PeekPastTheLimit", 40, ForwardReader::kMaxPeek + 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = counting(c.fileBytes);
    for (const bool seekable : {true, false}) {
      std::istringstream memory(std::string(file.begin(), file.end()));
      UnseekableBuffer unseekable(file);
      std::istream pipe(&unseekable);
      std::istream& in = seekable ? static_cast<std::istream&>(memory) : pipe;
      ForwardReader source(in);
      const auto head = source.peek(c.peeked);
      const std::size_t expectedHead = std::min({c.peeked, c.fileBytes, ForwardReader::kMaxPeek});
      ASSERT_EQ(head.size(), expectedHead);
      EXPECT_EQ(Bytes(head.begin(), head.end()),
                Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(expectedHead)));
      EXPECT_EQ(source.offset(), 0u);

      Bytes got(3);
      const std::size_t first = source.read(got.data(), 3);
      got.resize(first);
      EXPECT_EQ(got, Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(first)));
      EXPECT_EQ(first, std::min<std::size_t>(3, c.fileBytes));
      // A skip that starts inside the peeked bytes and ends past them.
      source.skipTo(5);
      Bytes rest(64);
      rest.resize(source.read(rest.data(), rest.size()));
      const std::size_t from = std::min<std::size_t>(5, c.fileBytes);
      EXPECT_EQ(rest, Bytes(file.begin() + static_cast<std::ptrdiff_t>(from), file.end()));
      EXPECT_EQ(source.offset(), c.fileBytes);
    }
  }
}

// A peek after a read or a skip sees the bytes from there, and the reads
// after it still get every byte once, in order.
TEST(ForwardReader, APeekLooksFromWhereTheReadsAre) {
  const Bytes file = counting(40);
  for (const bool seekable : {true, false}) {
    SCOPED_TRACE(seekable ? "seekable" : "a pipe");
    std::istringstream memory(std::string(file.begin(), file.end()));
    UnseekableBuffer unseekable(file);
    std::istream pipe(&unseekable);
    std::istream& in = seekable ? static_cast<std::istream&>(memory) : pipe;
    ForwardReader source(in);
    const auto bytesOf = [](std::span<const std::uint8_t> span) {
      return Bytes(span.begin(), span.end());
    };
    EXPECT_EQ(bytesOf(source.peek(3)), (Bytes{0, 1, 2}));
    std::uint8_t one = 0;
    ASSERT_EQ(source.read(&one, 1), 1u);
    EXPECT_EQ(one, 0);
    EXPECT_EQ(bytesOf(source.peek(3)), (Bytes{1, 2, 3}));
    EXPECT_EQ(bytesOf(source.peek(5)), (Bytes{1, 2, 3, 4, 5}));
    source.skipTo(4);
    EXPECT_EQ(bytesOf(source.peek(2)), (Bytes{4, 5}));
    source.skipTo(30);
    EXPECT_EQ(bytesOf(source.peek(ForwardReader::kMaxPeek)),
              (Bytes{30, 31, 32, 33, 34, 35, 36, 37, 38, 39}));
    Bytes rest(64);
    rest.resize(source.read(rest.data(), rest.size()));
    EXPECT_EQ(rest, Bytes(file.begin() + 30, file.end()));
    EXPECT_EQ(source.offset(), 40u);
  }
}

}  // namespace

}  // namespace pixelvane
