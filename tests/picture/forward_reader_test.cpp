// The readers' stream access: bytes looked at before a reader is chosen are
// read again by that reader, on streams that cannot seek back as well.
#include "forward_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The bytes of a regular file at offsets, here from memory.
class MemoryRanges final : public FileRanges {
 public:
  explicit MemoryRanges(const Bytes& bytes) : bytes_(bytes) {}
  std::uint64_t size() const override { return bytes_.size(); }
  std::size_t readAt(std::uint64_t offset, std::uint8_t* dst, std::size_t count) const override {
    if (offset >= bytes_.size()) return 0;
    const std::size_t got = std::min<std::size_t>(count, bytes_.size() - offset);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), got, dst);
    return got;
  }

 private:
  const Bytes& bytes_;
};

// A rewind starts the reads over from the first byte, whatever came before:
// bytes peeked at and not read, a skip seeked over, or the end reached. The
// reads after it give the whole file once more, with its offsets.
TEST(ForwardReader, ARewindReadsTheFileAgainFromItsStart) {
  const Bytes file = counting(300'000);
  const struct {
    const char* name;
    void (*before)(ForwardReader&);
  } cases[] = {
      {"nothing read", [](ForwardReader&) {}},
      {"bytes peeked at", [](ForwardReader& source) { source.peek(ForwardReader::kMaxPeek); }},
      {"a read and a peek after it",
       [](ForwardReader& source) {
         Bytes some(5);
         source.read(some.data(), some.size());
         source.peek(4);
       }},
      {"a skip seeked over", [](ForwardReader& source) { source.skipTo(250'000); }},
      {"the end reached",
       [](ForwardReader& source) {
         Bytes all(400'000);
         source.read(all.data(), all.size());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream memory(std::string(file.begin(), file.end()));
    const MemoryRanges ranges(file);
    ForwardReader source(memory, ranges);
    c.before(source);
    ASSERT_TRUE(source.rewind());
    EXPECT_EQ(source.offset(), 0u);
    const auto head = source.peek(4);
    EXPECT_EQ(Bytes(head.begin(), head.end()), (Bytes{0, 1, 2, 3}));
    Bytes all(file.size() + 10);
    all.resize(source.read(all.data(), all.size()));
    EXPECT_EQ(all, file);
    EXPECT_EQ(source.offset(), file.size());
  }
}

}  // namespace

}  // namespace pixelvane
