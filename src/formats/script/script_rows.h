// A script's rows handed over while its data line is counted and parsed in
// parts: threads count the parts, each placed after those before it as
// soon as they are counted, and parse each part placed into its range of
// the picture; the rows go out in order as soon as the parts that hold them
// are parsed. So a writer formats the first rows while later parts are
// still being counted, and before the picture's height is known.
#pragma once

#include <atomic>
#include <chrono>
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
#include "thread_placement.h"

namespace pixelvane::script_detail {

// The threads to count and parse a line on, with `processors` for the
// process to use, before the line's own limit.
unsigned partThreads(unsigned processors);

class ScriptRows final : public RowSource {
 public:
  // The rows of the line `line`, cut but not yet counted, whose head `head`
  // has been read from `text`, which is left at the data line for a reading
  // in order. The picture's memory, for the most values the line can hold,
  // is had here (std::bad_alloc when it is not to be had), and the counting
  // starts at once.
  ScriptRows(std::unique_ptr<ScriptText> text, const ScriptHead& head, const ScriptFacts& facts,
             const LoadOptions& options, CountedLine line);
  ScriptRows(const ScriptRows&) = delete;
  ScriptRows& operator=(const ScriptRows&) = delete;
  ScriptRows(ScriptRows&&) = delete;
  ScriptRows& operator=(ScriptRows&&) = delete;
  // Stops the counting and parsing after the parts they are at, and waits
  // for the threads.
  ~ScriptRows() override;

  // Whether the line was read in order as the rows were made: the count
  // refused its first part, or no thread could be had and it refused
  // another. readWhole() then gives the whole load at once.
  bool readInOrderAtOnce() const { return !threaded_ && inOrder_; }

  int width() const override { return head_.width; }
  // Waits until the line is counted, or read in order.
  int height() const override;
  bool heightKnown() const override { return heightKnown_; }
  int awaitRows(int rows) const override;
  bool mayHaveAlpha() const override { return head_.drawAlpha; }
  std::optional<EarlyForecast> earlyForecast() const override;
  std::optional<RowsForecast> forecast() const override;
  bool decodeRows(std::span<Pixel> rows) override;
  LoadResult failure() const override;
  LoadResult readWhole() override;

 private:
  // What a thread does next: count a part, count again a part whose count
  // is late and holds back the placing of every part after it (its thread
  // may have lost its processor), or parse a part.
  enum class Task : unsigned char { Count, Recount, Parse };
  using Clock = std::chrono::steady_clock;
  // Runs tasks until none is left, or the line has failed. A counting
  // thread counts while parts are left to count, unless rows are waited
  // for, a parsing one parses while counted parts wait for it; each takes
  // the other task otherwise.
  // The first of them starts the others, so that the caller does not wait
  // for a thread to be made for each.
  void work(std::size_t thread, bool counting);
  // Takes the next task into `task` and `part`; false when nothing is to
  // be done now. With mutex_ held.
  bool takeTask(bool counting, Task& task, std::size_t& part);
  // The part at the front of the placing, where its count is late and not
  // yet counted again. With mutex_ held.
  std::optional<std::size_t> lateCount() const;
  // Notes part `part` counted as `counted`, unless another thread has
  // counted it first, and places the parts it holds back. With mutex_ held;
  // false where a part placed breaks the line.
  bool noteCount(std::size_t part, Part&& counted);
  // Runs a task taken, and notes what came of it.
  void runTask(Task task, std::size_t part);
  // Counts and parses on the calling thread, where no thread could be
  // started, until `enough` holds or nothing is left. With mutex_ held.
  template <typename Enough>
  void runHere(std::unique_lock<std::mutex>& lock, Enough enough);
  void joinThreads();
  // Where thread `thread` is started.
  HelperPlace threadPlace(std::size_t thread) const;
  // The early forecast's guess of the values' text, from the line's length
  // and the spacing of its first part.
  std::uint64_t likelyTextBytes() const;
  // After a task has failed: the other threads stop, and the line is read
  // in order into whole_, which then tells what a whole load gives. Called
  // once, by the thread whose task failed first.
  void readInOrder();
  // Waits until the parts that hold the values before `endValue` are
  // parsed, or the line is read in order (`inOrder_`); false when the
  // line has failed and is not yet read in order, which cannot be while
  // threads run.
  void waitForValues(std::uint64_t endValue, bool all);

  std::unique_ptr<ScriptText> text_;
  ScriptHead head_;
  ScriptFacts facts_;
  LoadOptions options_;
  GrowingPicture pixels_;
  std::uint64_t nextRow_ = 0;  // the row decodeRows() hands over next
  // Cleared where the rows handed over are found not to be the whole
  // load's after all (the file changed while it was read).
  std::atomic<bool> asForecast_{true};
  std::atomic<bool> heightKnown_{false};

  // Mutable for the const queries, which wait for the threads.
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  CountedLine line_;
  int height_ = 0;                               // once counted, or read in order
  std::vector<char> counted_;                    // by part: 0 not yet, 1 counted
  std::vector<char> recounted_;                  // by part: counted again, as late
  std::vector<Clock::time_point> countStarted_;  // by part
  std::vector<char> done_;                       // by part: 0 not yet, 1 parsed
  std::size_t nextCount_ = 0;                    // the next part to count
  std::size_t nextParse_ = 0;                    // the next part to parse, among those placed
  std::size_t parsedFirst_ = 0;                  // the parts parsed, from the first, without a gap
  bool lineCounted_ = false;                     // every part counted and placed, the line whole
  bool failed_ = false;                          // a task failed: the line is read in order
  bool inOrder_ = false;                         // and has been read, into whole_
  bool rowsWanted_ = false;                      // decodeRows() waits for parts to be parsed
  bool alphaSeen_ = false;  // a part parsed has a pixel with an Alpha other than 0
  mutable std::optional<bool> alphaForecast_;  // the alpha forecast() first gave
  LoadResult whole_;
  bool stopping_ = false;
  bool threaded_ = false;
  int home_;  // the processor the rows were made on, the writer's

  // Declared last, so that the threads have stopped before anything they
  // use goes. Each is made by the first thread, in its own slot.
  std::vector<std::jthread> threads_;
};

}  // namespace pixelvane::script_detail
