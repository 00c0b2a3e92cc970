#include "thread_placement.h"

namespace pixelvane {

// Windows spreads the threads of a conversion over the processors by
// itself; the placement is not measured there, so it is left as it is.
void keepOffCallersProcessor(std::thread&) {}

}  // namespace pixelvane
