#include "thread_placement.h"

namespace pixelvane {

// Windows spreads the threads of a conversion over the processors by
// itself; the placement is not measured there, so it is left as it is.
int currentProcessor() { return -1; }

namespace placement_detail {

void startAt(std::thread::native_handle_type, HelperPlace) {}

void freeToMove() {}

}  // namespace placement_detail

}  // namespace pixelvane
