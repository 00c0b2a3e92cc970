// A script's rows handed over while its data line is parsed in parts: the
// parts, counted already, are parsed on threads of their own into the whole
// picture, and the rows go out in order as soon as the parts that hold them
// are parsed, so that a writer formats the first rows while later parts are
// still being parsed.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "growing_picture.h"
#include "load_result.h"
#include "row_source.h"
#include "script_detail.h"
#include "script_parts.h"
#include "script_text.h"

namespace pixelvane::script_detail {

class ScriptRows final : public RowSource {
 public:
  // The rows of the line `line` counted, whose head `head` has been read
  // from `text`, which is left at the data line for a reading in order. The
  // picture's memory is had here (std::bad_alloc when it is not to be had)
  // and the parts' parsing starts at once.
  ScriptRows(std::unique_ptr<ScriptText> text, const ScriptHead& head, const ScriptFacts& facts,
             const LoadOptions& options, CountedLine line);
  ScriptRows(const ScriptRows&) = delete;
  ScriptRows& operator=(const ScriptRows&) = delete;
  ScriptRows(ScriptRows&&) = delete;
  ScriptRows& operator=(ScriptRows&&) = delete;
  // Stops the parsing after the parts it is at, and waits for its threads.
  ~ScriptRows() override;

  int width() const override { return head_.width; }
  int height() const override { return height_; }
  bool mayHaveAlpha() const override { return head_.drawAlpha; }
  std::optional<RowsForecast> forecast() const override;
  bool decodeRows(std::span<Pixel> rows) override;
  LoadResult failure() const override { return whole_; }
  LoadResult readWhole() override;

 private:
  // Parses parts, taken in order, until none is left or one has failed.
  void parseParts();
  // Waits until the parts that hold the values before `endValue` are
  // parsed, parsing them here where no thread could be started; false when
  // a part failed.
  bool waitForValues(std::uint64_t endValue);
  // Stops the parts and reads the whole line in order into whole_, which
  // then tells what a whole load gives.
  void readInOrder();

  std::unique_ptr<ScriptText> text_;
  ScriptHead head_;
  ScriptFacts facts_;
  LoadOptions options_;
  CountedLine line_;
  int height_;
  GrowingPicture pixels_;
  std::uint64_t nextRow_ = 0;  // the row decodeRows() hands over next
  bool inOrder_ = false;       // the line has been read in order into whole_
  LoadResult whole_;
  // Cleared where the rows handed over are found not to be the whole
  // load's after all (the file changed while it was read).
  std::atomic<bool> asForecast_{true};

  // Mutable for forecast(), which waits for the parts to tell the alpha.
  mutable std::mutex mutex_;
  mutable std::condition_variable parsed_;
  std::vector<char> done_;       // by part: 0 not yet, 1 parsed, 2 failed
  std::size_t parsedFirst_ = 0;  // the parts parsed, from the first, without a gap
  bool failed_ = false;
  bool alphaSeen_ = false;  // a part parsed has a pixel with an Alpha other than 0
  mutable std::optional<bool> alphaForecast_;  // the alpha forecast() first gave
  std::atomic<std::size_t> next_{0};           // the next part to be taken
  std::atomic<bool> stopping_{false};
  // Declared last, so that the threads have stopped before anything they
  // use goes.
  std::vector<std::jthread> threads_;
};

}  // namespace pixelvane::script_detail
