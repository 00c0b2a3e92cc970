// A second reading of a picture's rows, on a thread of its own, for a
// writer that has guessed how deep its script's concats nest: it counts the
// blocks the rows' groups make and tells the nesting as soon as it is
// certain, well before the writer, whose rows take longer to format and
// write than to decode, gets there itself.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <thread>

#include "row_source.h"

namespace pixelvane {

class NestingLookAhead {
 public:
  // Where `rows` decode fast (decodesFast), reads them again (reopen()) on
  // a thread of its own and counts their concat blocks of at most
  // `blockLimit` bytes, in bands of `bandRows` rows; nothing is done for
  // other rows, or where no thread is to be had. The rows' nesting is
  // `lower` or the level above; a second reading of another size, or that
  // may have alpha, is not counted. `rows` must outlive the count.
  NestingLookAhead(const RowSource& rows, std::size_t blockLimit, int bandRows, std::size_t lower);
  // Stops the count after the band it is at, and waits for its thread.
  ~NestingLookAhead();
  NestingLookAhead(const NestingLookAhead&) = delete;
  NestingLookAhead& operator=(const NestingLookAhead&) = delete;

  // The nesting the rows read take: once an eighth of them is counted, the
  // level their blocks so far point to where that is clear of the step
  // between the two, and the count's own once it is certain. Nothing
  // before either, and nothing more where the rows could not be read.
  std::optional<std::size_t> nesting() const;

 private:
  struct Count {
    int width;
    int height;
    std::size_t blockLimit;
    int bandRows;
    std::size_t lower;
  };
  void count(const RowSource& rows, const Count& picture);
  // Tells the nesting that the groups of the first `rows` rows, of
  // `groupBytes` bytes, point to, where that is clear; true once the rows
  // were enough to look.
  bool project(std::uint64_t groupBytes, int rows, const Count& picture);

  // How far from the step, as a share of its blocks, a projection must
  // fall to be told.
  static constexpr double kClearOfTheStep = 0.04;

  std::atomic<bool> stop_{false};
  std::atomic<int> nesting_{-1};  // -1 until told
  std::thread thread_;
};

}  // namespace pixelvane
