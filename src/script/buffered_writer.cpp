#include "buffered_writer.h"

#include <array>
#include <cassert>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "thread_placement.h"

namespace pixelvane {

namespace {

// The buffers of a drain aside: one being filled while the other is
// drained. A third gained nothing: the system takes the text about as fast
// as it is made.
constexpr std::size_t kAsideBuffers = 2;

// Writes a byte of each page of `size` bytes at `buffer`, so that the
// system gives the pages their memory now: a page's first write costs
// about a microsecond, which a thread with nothing else to do may as well
// pay before the text is made there.
void touchPages(char* buffer, std::size_t size) {
  constexpr std::size_t kPageBytes = 4096;
  for (std::size_t at = 0; at < size; at += kPageBytes) buffer[at] = 0;
}

}  // namespace

// The thread that drains the full buffers, in the order they were filled,
// and the ring of buffers the two threads hand each other.
class BufferedWriter::AsideDrain {
 public:
  // The ring starts with `first`, the buffer being filled, which stays the
  // writer's own; the others are had here. Throws std::bad_alloc or
  // std::system_error where either the buffers or the thread cannot be had.
  AsideDrain(Drain& drain, std::size_t capacity, char* first) : drain_(drain), capacity_(capacity) {
    ring_[0] = first;
    for (std::size_t n = 1; n < kAsideBuffers; ++n) {
      spares_[n - 1] = std::make_unique_for_overwrite<char[]>(capacity);
      ring_[n] = spares_[n - 1].get();
    }
    thread_ = startHelper<std::thread>({-1, helper_slot::kDrain}, [this] { drainAll(); });
  }

  ~AsideDrain() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  AsideDrain(const AsideDrain&) = delete;
  AsideDrain& operator=(const AsideDrain&) = delete;

  // Queues the buffer being filled, holding `size` bytes, and returns the
  // next one to fill once it is free, and once the thread has touched the
  // pages of the ring's other buffers.
  char* handOver(std::size_t size) {
    std::unique_lock lock(mutex_);
    sizes_[handed_ % kAsideBuffers] = size;
    ++handed_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return touched_ && handed_ - drained_ < kAsideBuffers; });
    return ring_[handed_ % kAsideBuffers];
  }

  // Whether every buffer handed over is drained.
  bool idle() {
    const std::lock_guard lock(mutex_);
    return drained_ == handed_;
  }

  // Waits until every buffer handed over is drained.
  void waitDrained() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return drained_ == handed_; });
  }

  // Whether every drain so far has written its bytes; throws what a drain
  // threw, the first time it is asked after.
  bool told() {
    const std::lock_guard lock(mutex_);
    if (thrown_) std::rethrow_exception(std::exchange(thrown_, nullptr));
    return !failed_;
  }

 private:
  void drainAll() {
    // The spare buffers are the thread's own until the writer is given one.
    for (const std::unique_ptr<char[]>& spare : spares_) touchPages(spare.get(), capacity_);
    std::unique_lock lock(mutex_);
    touched_ = true;
    changed_.notify_all();
    for (;;) {
      changed_.wait(lock, [&] { return stopping_ || handed_ > drained_; });
      // Buffers queued when the writer goes are dropped with it, as the
      // bytes it has not flushed are.
      if (stopping_) return;
      const std::size_t slot = drained_ % kAsideBuffers;
      const std::size_t size = sizes_[slot];
      const bool skip = failed_;
      lock.unlock();
      bool written = skip;
      std::exception_ptr thrown;
      try {
        if (!skip) written = drain_(ring_[slot], size);
      } catch (...) {
        // Thrown on the writer's thread instead, where a drain in turn
        // would have thrown it.
        thrown = std::current_exception();
      }
      lock.lock();
      failed_ = failed_ || !written;
      if (thrown && !thrown_) thrown_ = std::move(thrown);
      ++drained_;
      changed_.notify_all();
    }
  }

  Drain& drain_;
  std::size_t capacity_;
  std::array<std::unique_ptr<char[]>, kAsideBuffers - 1> spares_;
  std::array<char*, kAsideBuffers> ring_{};
  std::array<std::size_t, kAsideBuffers> sizes_{};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t handed_ = 0;   // buffers handed over so far
  std::size_t drained_ = 0;  // of them, those drained
  bool touched_ = false;     // the spare buffers' pages
  bool failed_ = false;
  std::exception_ptr thrown_;
  bool stopping_ = false;
  std::thread thread_;
};

BufferedWriter::BufferedWriter(Drain drain, std::size_t capacity, Draining draining)
    : drain_(std::move(drain)),
      capacity_(capacity),
      // Left uninitialised: every byte is written before a drain sees it, and
      // zeroing a megabyte would touch all its pages even for a short script.
      first_(std::make_unique_for_overwrite<char[]>(capacity)),
      buffer_(first_.get()),
      draining_(draining) {
  // write() hands over at most a buffer's worth per round: with no room at
  // all it would never get rid of a byte and loop forever.
  assert(capacity_ > 0 && "a BufferedWriter needs room for at least one byte");
}

BufferedWriter::~BufferedWriter() = default;

void BufferedWriter::write(std::string_view text) {
  while (!text.empty()) {
    const std::size_t piece = std::min(text.size(), capacity_);
    char* out = reserve(piece);
    std::memcpy(out, text.data(), piece);
    advance(out + piece);
    text.remove_prefix(piece);
  }
}

void BufferedWriter::startAside() {
  if (draining_ != Draining::Aside || aside_ || failed_) return;
  draining_ = Draining::InTurn;
  try {
    aside_ = std::make_unique<AsideDrain>(drain_, capacity_, first_.get());
  } catch (const std::bad_alloc&) {
  } catch (const std::system_error&) {
  }
}

void BufferedWriter::handOver() {
  if (used_ > 0) startAside();
  pass();
}

void BufferedWriter::expect(std::uint64_t bytes) {
  if (bytes <= capacity_ || used_ > 0) return;
  startAside();
  // While the thread starts and touches the spare buffers, this one
  // touches the first.
  if (aside_) touchPages(first_.get(), capacity_);
}

void BufferedWriter::pass() {
  const std::size_t size = std::exchange(used_, 0);
  if (size == 0) return;
  if (aside_) {
    buffer_ = aside_->handOver(size);
    failed_ = !aside_->told() || failed_;
  } else if (!failed_) {
    failed_ = !drain_(buffer_, size);
  }
}

void BufferedWriter::offer() {
  if (used_ >= kLeastOffered && aside_ && aside_->idle()) pass();
}

bool BufferedWriter::flush() {
  // What is left goes as it is: a script within its first buffer never
  // starts a thread.
  pass();
  if (aside_) {
    aside_->waitDrained();
    failed_ = !aside_->told() || failed_;
  }
  return !failed_;
}

}  // namespace pixelvane
