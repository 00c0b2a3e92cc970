#include "script_rows.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>
#include <system_error>
#include <utility>

#include "thread_placement.h"

namespace pixelvane::script_detail {

namespace {

// The parts are counted and parsed on at most this many threads: more
// leave the writer no quicker, as eight stay well ahead of it.
constexpr unsigned kMostThreads = 8;

// A count still running this long after it started is late: a part of
// 128 KiB is counted in about 40 microseconds, but a thread that loses its
// processor on the way took 0.7 ms, and every part after it waited.
constexpr std::chrono::microseconds kLateCount{150};

}  // namespace

unsigned partThreads(unsigned processors) {
  // A processor each for the writer, the rows' reader and the drain, which
  // would otherwise start beside a counting thread and take turns with it:
  // with 8 processors, 5 threads took 0.83 of the time of 8. But at least
  // three where there are more processors than that, as the parsing is
  // most of the work: with 4, 1 and 2 threads took 1.8 and 1.1 times as
  // long as 3.
  const unsigned spare = processors > 3 ? processors - 3 : 0;
  const unsigned least = std::min(3u, processors > 1 ? processors - 1 : 1u);
  return std::max(spare, least);
}

ScriptRows::ScriptRows(std::unique_ptr<ScriptText> text, const ScriptHead& head,
                       const ScriptFacts& facts, const LoadOptions& options, CountedLine line)
    : text_(std::move(text)),
      head_(head),
      facts_(facts),
      options_(options),
      pixels_(head.width),
      line_(std::move(line)),
      counted_(line_.parts(), 0),
      recounted_(line_.parts(), 0),
      countStarted_(line_.parts()),
      done_(line_.parts(), 0),
      home_(currentProcessor()) {
  pixels_.growTo(static_cast<std::size_t>(line_.mostValues() / 4));
  const unsigned workers =
      std::clamp(partThreads(usableProcessors()), 1u, std::min(kMostThreads, line_.threads()));
  threads_.resize(workers);
  // The first part, the shortest, is counted here before any thread is
  // made: a thread newly made takes several times as long for its first.
  counted_.front() = 1;
  nextCount_ = 1;
  if (!line_.countPart(0) || !line_.placeNext()) {
    failed_ = true;
    readInOrder();
    return;
  }
  try {
    threads_.front() = startHelper<std::jthread>(threadPlace(0), [this] { work(0, false); });
    threaded_ = true;
    return;
  } catch (const std::system_error&) {
    // No thread to be had: the line is counted here, and each part parsed
    // when its rows are asked for.
  }
  threads_.clear();
  bool whole = true;
  for (std::size_t part = 1; part < line_.parts() && whole; ++part) {
    whole = line_.countPart(part) && line_.placeNext();
  }
  if (whole && line_.finishPlacing()) {
    lineCounted_ = true;
    nextCount_ = line_.parts();
    height_ = line_.height(head_.width);
    heightKnown_ = true;
    return;
  }
  failed_ = true;
  readInOrder();
}

ScriptRows::~ScriptRows() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  joinThreads();
}

void ScriptRows::joinThreads() {
  // A thread makes those of higher numbers: once it has ended, their slots
  // no longer change.
  for (std::jthread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

void ScriptRows::work(std::size_t thread, bool counting) {
  // Each thread makes two more before its first task, so that making the
  // threads, tens of microseconds each, takes few turns, none of them the
  // caller's. The threads of odd number count first, so that the count runs
  // ahead of the parsing; the others, a thread alone among them, parse
  // first, so that the first rows come as soon as their part is counted.
  for (std::size_t n = 2 * thread + 1; n <= 2 * thread + 2 && n < threads_.size(); ++n) {
    {
      const std::lock_guard lock(mutex_);
      if (stopping_ || failed_) break;
    }
    try {
      threads_[n] = startHelper<std::jthread>(threadPlace(n), [this, n] { work(n, n % 2 == 1); });
    } catch (const std::system_error&) {
      break;  // fewer threads: those there are take every task
    }
  }
  std::unique_lock lock(mutex_);
  for (;;) {
    Task task = Task::Count;
    std::size_t part = 0;
    if (stopping_ || failed_) return;
    if (!takeTask(counting, task, part)) {
      if (nextParse_ == line_.parts()) return;
      // Woken by any task done, or in time to count a late part again.
      changed_.wait_for(lock, kLateCount);
      continue;
    }
    lock.unlock();
    runTask(task, part);
    lock.lock();
  }
}

HelperPlace ScriptRows::threadPlace(std::size_t thread) const {
  // Each on a processor of its own, past those of the writer and its
  // helpers: a thread made by another starts beside it, and the two took
  // turns there, or with the rows' reader, for up to 3 ms at 1024².
  return {home_, helper_slot::kSourceThreads + static_cast<int>(thread)};
}

std::optional<std::size_t> ScriptRows::lateCount() const {
  const std::size_t front = line_.placed();
  if (front >= nextCount_ || recounted_[front] != 0) return std::nullopt;
  if (Clock::now() - countStarted_[front] < kLateCount) return std::nullopt;
  return front;
}

bool ScriptRows::takeTask(bool counting, Task& task, std::size_t& part) {
  const bool canCount = nextCount_ < line_.parts();
  const bool canParse = nextParse_ < line_.placed();
  if (canParse && (!counting || !canCount || rowsWanted_)) {
    task = Task::Parse;
    part = nextParse_++;
    return true;
  }
  if (const std::optional<std::size_t> late = lateCount()) {
    task = Task::Recount;
    part = *late;
    recounted_[part] = 1;
    return true;
  }
  if (canCount) {
    task = Task::Count;
    part = nextCount_++;
    countStarted_[part] = Clock::now();
    return true;
  }
  return false;
}

bool ScriptRows::noteCount(std::size_t part, Part&& counted) {
  if (counted_[part] != 0) return true;  // the other count came first
  line_.takeCount(part, std::move(counted));
  counted_[part] = 1;
  while (line_.placed() < line_.parts() && counted_[line_.placed()] != 0) {
    if (!line_.placeNext()) return false;
  }
  if (line_.placed() == line_.parts()) {
    if (!line_.finishPlacing()) return false;
    lineCounted_ = true;
    height_ = line_.height(head_.width);
    heightKnown_ = true;
  }
  return true;
}

void ScriptRows::runTask(Task task, std::size_t part) {
  bool ran = false;
  bool alpha = false;
  Part counted;
  try {
    ran = task == Task::Parse ? line_.parse(part, pixels_.bytes(), alpha)
                              : line_.countPart(part, counted);
  } catch (const std::exception&) {
    // Read in order, the line tells what is wrong with it.
  }
  bool first = false;
  {
    const std::lock_guard lock(mutex_);
    if (ran && task != Task::Parse) {
      ran = noteCount(part, std::move(counted));
    } else if (ran) {
      done_[part] = 1;
      alphaSeen_ = alphaSeen_ || alpha;
      while (parsedFirst_ < done_.size() && done_[parsedFirst_] != 0) ++parsedFirst_;
    }
    if (!ran && !failed_) {
      failed_ = true;
      first = true;
    }
  }
  changed_.notify_all();
  if (first) readInOrder();
}

template <typename Enough>
void ScriptRows::runHere(std::unique_lock<std::mutex>& lock, Enough enough) {
  // Without threads the line was counted when the rows were made: only
  // parts are left to parse.
  while (!enough() && !failed_ && nextParse_ < line_.placed()) {
    const std::size_t part = nextParse_++;
    lock.unlock();
    runTask(Task::Parse, part);
    lock.lock();
  }
}

void ScriptRows::readInOrder() {
  LoadResult whole = scriptLoad(options_, facts_, [&](Picture& picture) {
    return readDataLineInOrder(*text_, head_, facts_, picture);
  });
  {
    const std::lock_guard lock(mutex_);
    whole_ = std::move(whole);
    inOrder_ = true;
    if (!lineCounted_ && whole_.loaded()) {
      height_ = whole_.picture.height();
      heightKnown_ = true;
    } else if (!lineCounted_) {
      // A line that fails in order has no height to tell a writer, which
      // would show it: the rows end after those handed over so far, and the
      // next asked for fails with the whole load's words.
      const auto known = line_.placedValues() / (4 * static_cast<std::uint64_t>(head_.width));
      height_ = static_cast<int>(std::min<std::uint64_t>(known + 1, INT_MAX));
    }
  }
  changed_.notify_all();
}

int ScriptRows::height() const {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return heightKnown_ || inOrder_; });
  return height_;
}

int ScriptRows::awaitRows(int rows) const {
  const auto rowValues = 4 * static_cast<std::uint64_t>(head_.width);
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] {
    return heightKnown_ || inOrder_ ||
           line_.placedValues() / rowValues >= static_cast<std::uint64_t>(rows);
  });
  if (heightKnown_) return height_;
  // Rows of a line failed in order are asked for, to fail.
  if (inOrder_) return rows;
  // Rows never pass the limit, which fits an int.
  return static_cast<int>(line_.placedValues() / rowValues);
}

std::optional<EarlyForecast> ScriptRows::earlyForecast() const {
  if (!threaded_) return std::nullopt;
  if (head_.drawAlpha) {
    // An alpha line is forecast only over alpha seen: the first parts
    // mostly tell. Where the count is done first, forecast() tells.
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return alphaSeen_ || lineCounted_ || inOrder_; });
    if (!alphaSeen_ || inOrder_) return std::nullopt;
  }
  return EarlyForecast{{head_.drawAlpha, likelyTextBytes()}, line_.mostValues() / 4};
}

std::uint64_t ScriptRows::likelyTextBytes() const {
  // The line's bytes from its "=" on: the values' text is just short of
  // them in a script this program wrote, the brackets of its blocks all
  // there is besides. A line spaced otherwise (more blanks between the
  // values, say) is taken to be spaced throughout as its first part is.
  const std::uint64_t line = line_.lineBytes();
  const std::uint64_t bytes = line_.partBytes(0);
  const std::uint64_t text = line_.partText(0);
  if (bytes == 0 || text >= bytes - bytes / 1000) return line;
  return line / bytes * text + line % bytes * text / bytes;
}

std::optional<RowsForecast> ScriptRows::forecast() const {
  if (!asForecast_) return std::nullopt;
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return lineCounted_ || inOrder_; });
  if (!lineCounted_) return std::nullopt;
  if (!alphaForecast_) {
    // An alpha line over no alpha would be written for nothing: the parts
    // are waited for until one has alpha, or all are parsed. A part that
    // failed leaves the rows to fail or to be read in order. The first
    // answer stays, so that a writer that asks again learns only whether
    // the rows are still those forecast.
    bool alpha = head_.drawAlpha;
    if (alpha && threaded_) {
      changed_.wait(lock, [&] { return alphaSeen_ || inOrder_ || parsedFirst_ == done_.size(); });
      alpha = alphaSeen_ || inOrder_;
    }
    alphaForecast_ = alpha;
  }
  // Each value's text as the file has it, one space before its digits.
  return RowsForecast{*alphaForecast_, line_.values() + line_.digits()};
}

void ScriptRows::waitForValues(std::uint64_t endValue, bool all) {
  std::unique_lock lock(mutex_);
  const auto enough = [&] {
    if (inOrder_) return true;
    if (all) return lineCounted_ && parsedFirst_ == done_.size();
    return parsedFirst_ != 0 && line_.endValue(parsedFirst_ - 1) >= endValue;
  };
  if (!threaded_) {
    runHere(lock, enough);
    return;
  }
  if (enough()) return;
  // The counting threads parse too while rows are waited for.
  rowsWanted_ = true;
  changed_.wait(lock, enough);
  rowsWanted_ = false;
}

bool ScriptRows::decodeRows(std::span<Pixel> rows) {
  const auto width = static_cast<std::size_t>(head_.width);
  const std::uint64_t first = nextRow_ * width;  // in pixels
  nextRow_ += rows.size() / width;
  // With the last rows every part, the line's end among them, has been
  // parsed. The last rows are asked for once the height is known.
  const bool last = heightKnown_ && nextRow_ == static_cast<std::uint64_t>(height_);
  waitForValues(4 * (first + rows.size()), last);
  bool inOrder = false;
  {
    const std::lock_guard lock(mutex_);
    inOrder = inOrder_;
  }
  if (!inOrder) {
    std::memcpy(rows.data(), pixels_.bytes() + 4 * first, 4 * rows.size());
    // Rows handed over are not read again: their memory goes back to the
    // system as the writer goes, not all of it at the end.
    pixels_.discardBefore(first + rows.size());
    // A file that has grown since it was counted is read again whole.
    if (last && line_.grown()) asForecast_ = false;
    return true;
  }
  if (!whole_.loaded()) return false;
  const Picture& read = whole_.picture;
  if (read.width() != head_.width || read.height() != height_ ||
      first + rows.size() > read.pixels().size()) {
    // Not the rows a whole load gives: the writer is told by the forecast.
    asForecast_ = false;
    std::fill(rows.begin(), rows.end(), Pixel{});
    return true;
  }
  const std::span<const Pixel> from = read.pixels().subspan(first, rows.size());
  std::copy(from.begin(), from.end(), rows.begin());
  return true;
}

LoadResult ScriptRows::failure() const {
  const std::lock_guard lock(mutex_);
  return whole_;
}

LoadResult ScriptRows::readWhole() {
  waitForValues(0, true);
  {
    std::unique_lock lock(mutex_);
    if (inOrder_) return std::move(whole_);
    stopping_ = true;
  }
  changed_.notify_all();
  joinThreads();
  // Every part is parsed, and no thread runs any longer.
  if (nextRow_ == 0 && !line_.grown()) {
    return scriptLoad(options_, facts_, [&](Picture& picture) {
      picture = pixels_.finish(height_);
      return ScriptCode(LoadCode::Complete);
    });
  }
  if (nextRow_ != 0) {
    // The memory of the rows handed over is gone: the parts are parsed
    // again, all at once, into a picture of their own.
    LoadResult again = scriptLoad(options_, facts_, [&](Picture& picture) -> ScriptCode {
      GrowingPicture pixels(head_.width);
      pixels.growTo(static_cast<std::size_t>(line_.values() / 4));
      if (!line_.parseAll(pixels.bytes()) || line_.grown()) return LoadCode::Broken;
      picture = pixels.finish(height_);
      return LoadCode::Complete;
    });
    if (again.code == LoadCode::Complete) return again;
  }
  readInOrder();
  return std::move(whole_);
}

}  // namespace pixelvane::script_detail
