// What the writer of a script tells as it goes: the row its pass has
// reached, for a progress field or line.
#pragma once

#include <cstddef>

namespace pixelvane {

// Told as the pass reaches each row, before the row's groups are written.
class PassProgress {
 public:
  virtual ~PassProgress() = default;
  // Row `row` (0 = top) of a picture `height` rows high, `width` pixels a row.
  virtual void startRow(int row, int height, std::size_t width) = 0;
};

}  // namespace pixelvane
