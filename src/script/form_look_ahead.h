// A second reading of a picture's rows, on a thread of its own, for a
// writer that has guessed its data line's form between two that the size
// leaves open: how deep its concats nest, or whether it is one block or a
// concat. It counts the rows' groups and blocks and tells the form's level
// as soon as it is likely, and again once it is certain, well before the
// writer, whose rows take longer to format and write than to decode, gets
// there itself.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <thread>

#include "image_script.h"
#include "row_source.h"

namespace pixelvane {

// The two forms a guessing writer chooses between: the concat nested
// `lower` levels deep or one more (level 0 and 1 of the step), or, without
// `lower`, one block or a concat (0 and 1).
struct FormStep {
  std::optional<std::size_t> lower;
  BlockLimits limits;
};

// What the count ahead tells: the step's level, and whether it is certain
// of it or projects it from the rows so far.
struct LookAheadWord {
  std::size_t level = 0;
  bool certain = false;
};

class FormLookAhead {
 public:
  // Where `rows` decode fast (decodesFast), reads them again (reopen()) on
  // a thread of its own and counts them, in bands of `bandRows` rows;
  // nothing is done for other rows, or where no thread is to be had. A
  // second reading of another size, or that may have alpha, is not
  // counted. `rows` must outlive the count.
  FormLookAhead(const RowSource& rows, const FormStep& step, int bandRows);
  // Stops the count after the band it is at, and waits for its thread.
  ~FormLookAhead();
  FormLookAhead(const FormLookAhead&) = delete;
  FormLookAhead& operator=(const FormLookAhead&) = delete;

  // The level the rows read take: once an eighth of them is counted, the
  // level their groups so far point to where that is clear of the step,
  // and the count's own once it is certain. Nothing before either, and
  // nothing more where the rows could not be read.
  std::optional<LookAheadWord> word() const;

 private:
  struct Count {
    int width;
    int height;
    int bandRows;
    FormStep step;
  };
  void count(const RowSource& rows, const Count& picture);
  // Tells the level that the groups of the first `rows` rows, of
  // `groupBytes` bytes, point to, where that is clear; true once the rows
  // were enough to look.
  bool project(std::uint64_t groupBytes, int rows, const Count& picture);
  void tell(std::size_t level, bool certain);

  // How far from the step, as a share of it, a projection must fall to be
  // told.
  static constexpr double kClearOfTheStep = 0.04;

  std::atomic<bool> stop_{false};
  std::atomic<int> word_{-1};  // level * 2 + certain; -1 until told
  std::thread thread_;
};

}  // namespace pixelvane
