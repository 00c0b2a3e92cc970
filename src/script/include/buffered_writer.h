// A large output buffer in front of a file, so that the script's many small
// pieces reach the system in few large writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace pixelvane {

// Where the full buffers of a BufferedWriter reach its drain.
enum class Draining {
  // On the thread that fills them, which waits for each drain.
  InTurn,
  // On a thread of its own, while the next buffer is filled: the text is
  // made while the system takes the text before it. The thread starts with
  // the first full buffer, or before the first byte where expect() tells
  // of more than a buffer, so a script within one buffer never has one;
  // where no thread or no second buffer can be had, the drain runs in turn.
  Aside,
};

class BufferedWriter {
 public:
  // `drain` receives each full buffer; it returns false when the bytes could
  // not be written, after which everything else is dropped.
  using Drain = std::function<bool(const char* data, std::size_t size)>;

  static constexpr std::size_t kDefaultCapacity = std::size_t{1} << 20;

  // `capacity` must be at least 1.
  explicit BufferedWriter(Drain drain, std::size_t capacity = kDefaultCapacity,
                          Draining draining = Draining::InTurn);
  // Bytes not yet flushed are dropped; a drain under way is waited for.
  ~BufferedWriter();
  BufferedWriter(const BufferedWriter&) = delete;
  BufferedWriter& operator=(const BufferedWriter&) = delete;

  // Room for at least `size` bytes (at most the capacity); write into it and
  // hand the end of what was written to advance().
  char* reserve(std::size_t size) {
    // A failed drain is kept, and flush() reports it at the end.
    if (capacity_ - used_ < size) handOver();
    return buffer_ + used_;
  }
  void advance(const char* end) { used_ = static_cast<std::size_t>(end - buffer_); }

  void write(std::string_view text);
  // Hands the bytes buffered so far to a drain aside that has started and
  // has nothing left to write, so that it starts on them now and not once
  // the buffer is full: for a writer whose text comes in runs, after each.
  // Nothing happens while that drain is busy, before it has started, for a
  // drain in turn, or with less than kLeastOffered bytes buffered.
  void offer();
  // Tells a writer that has written nothing yet that at least `bytes` bytes
  // are to come: where one buffer cannot hold them, a drain aside starts
  // now, and the buffers' pages are had from the system, so that both are
  // ready for the first text.
  void expect(std::uint64_t bytes);
  static constexpr std::size_t kLeastOffered = std::size_t{64} << 10;
  // Hands the buffered bytes to the drain and waits until every byte handed
  // over has been drained; false once any drain has failed.
  [[nodiscard]] bool flush();

  std::size_t capacity() const { return capacity_; }

 private:
  class AsideDrain;

  // The full buffer goes to the drain, starting the drain aside where it is
  // wanted and not started yet.
  void handOver();
  // Starts the drain aside where it is wanted and not started yet, unless
  // a drain has failed already; where its thread or buffers cannot be had,
  // the drain stays in turn.
  void startAside();
  // The bytes buffered go to the drain, aside where it has started, and the
  // buffer is free again (or another one is) for the next.
  void pass();

  Drain drain_;
  std::size_t capacity_;
  std::size_t used_ = 0;
  bool failed_ = false;
  std::unique_ptr<char[]> first_;
  char* buffer_;  // the buffer being filled
  Draining draining_;
  std::unique_ptr<AsideDrain> aside_;  // once the drain aside has started
};

}  // namespace pixelvane
