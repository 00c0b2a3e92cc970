#include "read_ahead.h"

#include <algorithm>
#include <cassert>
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
    : source_(source),
      bandRows_(std::max(bandRows, 1)),
      bandCount_(
          (static_cast<std::size_t>(source.height()) + static_cast<std::size_t>(bandRows_) - 1) /
          static_cast<std::size_t>(bandRows_)) {
  assert(bands >= 2 && "the ring needs a band being written and one being decoded");
  const std::size_t bandPixels =
      static_cast<std::size_t>(bandRows_) * static_cast<std::size_t>(source.width());
  ring_.resize(std::min(static_cast<std::size_t>(bands), std::max<std::size_t>(bandCount_, 1)));
  for (std::vector<Pixel>& band : ring_) band.resize(bandPixels);
  // A picture of one band has nothing to decode while it is written: its
  // band is decoded when it is asked for, without a thread to start.
  if (bandCount_ <= 1) return;
  try {
    thread_ = std::thread([this] { decodeAll(); });
    threaded_ = true;
    // The decoding and the writing take turns on one processor otherwise,
    // for the first milliseconds: a 1024² JPEG converts in 0.84 of the time.
    keepOffCallersProcessor(thread_);
  } catch (const std::system_error&) {
    // No thread to be had: next() decodes each band itself.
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

int ReadAhead::decodeBand(std::size_t band) {
  const std::size_t first = band * static_cast<std::size_t>(bandRows_);
  const std::size_t rows = std::min(static_cast<std::size_t>(bandRows_),
                                    static_cast<std::size_t>(source_.height()) - first);
  std::vector<Pixel>& buffer = ring_[band % ring_.size()];
  const std::span<Pixel> into(buffer.data(), rows * static_cast<std::size_t>(source_.width()));
  if (!source_.decodeRows(into)) return 0;
  return static_cast<int>(rows);
}

void ReadAhead::decodeAll() {
  for (std::size_t band = 0; band < bandCount_; ++band) {
    {
      std::unique_lock lock(mutex_);
      // A band's buffer is free once the band that last used it is given back.
      changed_.wait(lock, [&] { return stopping_ || band - released_ < ring_.size(); });
      if (stopping_) break;
    }
    bool decoded = false;
    std::exception_ptr thrown;
    try {
      decoded = decodeBand(band) > 0;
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
    const std::size_t first = band * static_cast<std::size_t>(bandRows_);
    const std::size_t rows = std::min(static_cast<std::size_t>(bandRows_),
                                      static_cast<std::size_t>(source_.height()) - first);
    return std::span<const Pixel>(ring_[band % ring_.size()].data(), rows * width);
  };
  if (!threaded_) {
    if (failed_ || taken_ >= bandCount_) return {};
    if (decodeBand(taken_) == 0) {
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
