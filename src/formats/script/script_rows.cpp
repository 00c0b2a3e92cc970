#include "script_rows.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <system_error>
#include <utility>

namespace pixelvane::script_detail {

namespace {

// The parts are parsed on at most this many threads: more leave the writer
// no quicker, as eight stay well ahead of it.
constexpr unsigned kMostThreads = 8;

}  // namespace

ScriptRows::ScriptRows(std::unique_ptr<ScriptText> text, const ScriptHead& head,
                       const ScriptFacts& facts, const LoadOptions& options, CountedLine line)
    : text_(std::move(text)),
      head_(head),
      facts_(facts),
      options_(options),
      line_(std::move(line)),
      height_(line_.height(head.width)),
      pixels_(head.width),
      done_(line_.parts(), 0) {
  pixels_.growTo(static_cast<std::size_t>(line_.values() / 4));
  // Two cores are left to the rows' reader and the writer, which would
  // otherwise wait for cores while the parts are parsed.
  const unsigned cores = std::max(std::thread::hardware_concurrency(), 1u);
  const unsigned workers =
      std::clamp(cores > 2 ? cores - 2 : 1u, 1u, std::min(kMostThreads, line_.threads()));
  try {
    threads_.reserve(workers);
    for (unsigned n = 0; n < workers; ++n) threads_.emplace_back([this] { parseParts(); });
  } catch (const std::system_error&) {
    // Fewer threads than asked for: those there are, or the rows' reader
    // itself, take all the parts.
  }
}

ScriptRows::~ScriptRows() {
  stopping_ = true;
  threads_.clear();
}

std::optional<RowsForecast> ScriptRows::forecast() const {
  if (!asForecast_) return std::nullopt;
  std::unique_lock lock(mutex_);
  if (!alphaForecast_) {
    // An alpha line over no alpha would be written for nothing: the parts
    // are waited for until one has alpha, or all are parsed. A part that
    // failed leaves the rows to fail or to be read in order. The first
    // answer stays, so that a writer that asks again learns only whether
    // the rows are still those forecast.
    bool alpha = head_.drawAlpha;
    if (alpha && !threads_.empty()) {
      parsed_.wait(lock, [&] { return alphaSeen_ || failed_ || parsedFirst_ == done_.size(); });
      alpha = alphaSeen_ || failed_;
    }
    alphaForecast_ = alpha;
  }
  // Each value's text as the file has it, one space before its digits.
  return RowsForecast{*alphaForecast_, line_.values() + line_.digits()};
}

void ScriptRows::parseParts() {
  std::uint8_t* const bytes = pixels_.bytes();
  for (std::size_t part = next_++; part < line_.parts() && !stopping_; part = next_++) {
    bool parsed = false;
    bool alpha = false;
    try {
      parsed = line_.parse(part, bytes, alpha);
    } catch (const std::exception&) {
      // Read in order, the line tells what is wrong with it.
    }
    {
      const std::lock_guard lock(mutex_);
      done_[part] = parsed ? 1 : 2;
      alphaSeen_ = alphaSeen_ || (parsed && alpha);
      while (parsedFirst_ < done_.size() && done_[parsedFirst_] == 1) ++parsedFirst_;
      if (!parsed) {
        failed_ = true;
        stopping_ = true;
      }
    }
    parsed_.notify_all();
  }
}

bool ScriptRows::waitForValues(std::uint64_t endValue) {
  // The parts needed: every one whose values start before `endValue`.
  std::size_t needed = 0;
  while (needed < line_.parts() && line_.firstValue(needed) < endValue) ++needed;
  if (threads_.empty()) {
    while (!failed_ && parsedFirst_ < needed && next_ < line_.parts()) parseParts();
    return !failed_ && parsedFirst_ >= needed;
  }
  std::unique_lock lock(mutex_);
  parsed_.wait(lock, [&] { return failed_ || parsedFirst_ >= needed; });
  return !failed_;
}

void ScriptRows::readInOrder() {
  stopping_ = true;
  threads_.clear();
  whole_ = scriptLoad(options_, facts_, [&](Picture& picture) {
    return readDataLineInOrder(*text_, head_, facts_, picture);
  });
  inOrder_ = true;
}

bool ScriptRows::decodeRows(std::span<Pixel> rows) {
  const auto width = static_cast<std::size_t>(head_.width);
  const std::uint64_t first = nextRow_ * width;  // in pixels
  nextRow_ += rows.size() / width;
  const bool last = nextRow_ == static_cast<std::uint64_t>(height_);
  // With the last rows every part, the line's end among them, has been parsed.
  if (!inOrder_ && !waitForValues(last ? line_.values() + 1 : 4 * (first + rows.size()))) {
    readInOrder();
  }
  if (!inOrder_) {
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
  if (read.width() != head_.width || read.height() != height_) {
    // Not the rows a whole load gives: the writer is told by the forecast.
    asForecast_ = false;
    std::fill(rows.begin(), rows.end(), Pixel{});
    return true;
  }
  const std::span<const Pixel> from = read.pixels().subspan(first, rows.size());
  std::copy(from.begin(), from.end(), rows.begin());
  return true;
}

LoadResult ScriptRows::readWhole() {
  if (!inOrder_) {
    if (nextRow_ == 0 && waitForValues(line_.values() + 1) && !line_.grown()) {
      threads_.clear();
      return scriptLoad(options_, facts_, [&](Picture& picture) {
        picture = pixels_.finish(height_);
        return ScriptCode(LoadCode::Complete);
      });
    }
    if (nextRow_ != 0) {
      // The memory of the rows handed over is gone: the parts are parsed
      // again, all at once, into a picture of their own.
      stopping_ = true;
      threads_.clear();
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
  }
  return std::move(whole_);
}

}  // namespace pixelvane::script_detail
