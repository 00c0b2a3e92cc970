#include "read_ahead.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <new>
#include <optional>
#include <system_error>

#include "thread_placement.h"

namespace pixelvane {

int ReadAhead::bandRowsFor(int width, int height) {
  const std::size_t across = static_cast<std::size_t>(std::max(width, 1));
  const std::size_t rows = (kBandPixels + across - 1) / across;
  return static_cast<int>(
      std::min<std::size_t>(rows, static_cast<std::size_t>(std::max(height, 1))));
}

ReadAhead::ReadAhead(RowSource& source, int bandRows, int bands)
    : source_(source), bandRows_(std::max(bandRows, 1)) {
  assert(bands >= 2 && "the ring needs a band being written and one being decoded");
  if (source.heightKnown()) learnHeight(source.height());
  const std::size_t buffers =
      std::min(static_cast<std::size_t>(bands), std::max<std::size_t>(bandCount_, 1));
  ring_.reserve(buffers);
  for (std::size_t n = 0; n < buffers; ++n) {
    std::optional<Picture> buffer = Picture::unfilled(std::max(source.width(), 1), bandRows_);
    if (!buffer) throw std::bad_alloc();
    ring_.push_back(std::move(*buffer));
  }
  touched_.assign(buffers, Touch::Untouched);
  ringRows_.assign(buffers, 0);
  // A picture of one band has nothing to decode while it is written: its
  // band is decoded when it is asked for, without a thread to start.
  if (bandCount_ <= 1) return;
  try {
    // On the writer's processor the decoding and the writing would take
    // turns for the first milliseconds: kept off it, a 1024² JPEG converts
    // in 0.84 of the time.
    thread_ = startHelper<std::thread>({-1, helper_slot::kRowsAhead}, [this] { decodeAll(); });
    threaded_ = true;
  } catch (const std::system_error&) {
    // No thread to be had: next() decodes each band itself.
    return;
  }
  touchRing();
}

void ReadAhead::touchRing() {
  // The system gives a page its memory where it is first written, which
  // costs about a microsecond a page. Written here while the decoding
  // thread decodes the first band, the ring's pages cost it nothing; before
  // the thread was started they delayed its first band by a third of a
  // millisecond.
  constexpr std::size_t kPagePixels = 4096 / sizeof(Pixel);
  for (std::size_t n = 1; n < ring_.size(); ++n) {
    {
      const std::lock_guard lock(mutex_);
      if (touched_[n] != Touch::Untouched) continue;
      touched_[n] = Touch::Touching;
    }
    const std::span<Pixel> pixels = ring_[n].pixels();
    for (std::size_t at = 0; at < pixels.size(); at += kPagePixels) pixels[at].red = 0;
    {
      const std::lock_guard lock(mutex_);
      touched_[n] = Touch::Touched;
    }
    changed_.notify_all();
  }
}

ReadAhead::~ReadAhead() {
  if (!threaded_) return;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void ReadAhead::learnHeight(int height) {
  height_ = static_cast<std::size_t>(std::max(height, 0));
  bandCount_ =
      (height_ + static_cast<std::size_t>(bandRows_) - 1) / static_cast<std::size_t>(bandRows_);
}

std::size_t ReadAhead::rowsOfBand(std::size_t band) {
  const std::size_t first = band * static_cast<std::size_t>(bandRows_);
  const auto rows = static_cast<std::size_t>(bandRows_);
  if (bandCount_ == kNotKnown) {
    // A source still counting its rows: a whole band is decoded as soon as
    // the source knows it has its rows, the last once it knows its height.
    const auto wanted = static_cast<int>(std::min<std::size_t>(first + rows, INT_MAX));
    if (source_.awaitRows(wanted) >= wanted && !source_.heightKnown()) return rows;
    learnHeight(source_.height());
  }
  return first < height_ ? std::min(rows, height_ - first) : 0;
}

bool ReadAhead::decodeBand(std::size_t band, std::size_t rows) {
  const std::size_t slot = band % ring_.size();
  const std::span<Pixel> into(ring_[slot].pixels().data(),
                              rows * static_cast<std::size_t>(source_.width()));
  ringRows_[slot] = rows;
  return source_.decodeRows(into);
}

void ReadAhead::decodeAll() {
  for (std::size_t band = 0;; ++band) {
    {
      std::unique_lock lock(mutex_);
      // A band's buffer is free once the band that last used it is given back,
      // and while touchRing() touches it, once that is done.
      changed_.wait(lock, [&] {
        return stopping_ || (band - released_ < ring_.size() &&
                             (band >= ring_.size() || touched_[band] != Touch::Touching));
      });
      if (stopping_) break;
      if (band < ring_.size()) touched_[band] = Touch::Touched;
    }
    bool decoded = false;
    std::exception_ptr thrown;
    try {
      const std::size_t rows = rowsOfBand(band);
      if (rows == 0) break;
      decoded = decodeBand(band, rows);
    } catch (...) {
      thrown = std::current_exception();
    }
    {
      const std::lock_guard lock(mutex_);
      if (decoded) {
        ++decoded_;
      } else {
        failed_ = !thrown;
        thrown_ = thrown;
        break;
      }
    }
    changed_.notify_one();
  }
  {
    const std::lock_guard lock(mutex_);
    ended_ = true;
  }
  changed_.notify_one();
}

std::span<const Pixel> ReadAhead::next() {
  const std::size_t width = static_cast<std::size_t>(source_.width());
  const auto bandOf = [&](std::size_t band) {
    const std::size_t slot = band % ring_.size();
    return std::span<const Pixel>(ring_[slot].pixels().data(), ringRows_[slot] * width);
  };
  if (!threaded_) {
    if (failed_) return {};
    const std::size_t rows = rowsOfBand(taken_);
    if (rows == 0) return {};
    if (!decodeBand(taken_, rows)) {
      failed_ = true;
      return {};
    }
    return bandOf(taken_++);
  }
  std::unique_lock lock(mutex_);
  if (released_ < taken_) {
    released_ = taken_;
    lock.unlock();
    changed_.notify_one();
    lock.lock();
  }
  changed_.wait(lock, [&] { return decoded_ > taken_ || ended_; });
  if (decoded_ > taken_) return bandOf(taken_++);
  if (thrown_) std::rethrow_exception(thrown_);
  return {};
}

}  // namespace pixelvane
