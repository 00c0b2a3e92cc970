/*
 * Returns an empty outer vector rather than four empty lists.
 */
#include "foreign_seeds.h"

namespace pixelvane {

std::vector<Seeds> foreignSeeds() { return {}; }

}  // namespace pixelvane
