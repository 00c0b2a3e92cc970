/*
 * Returns the hint as a view of a literal, valid for the whole run.
 */
#include "shade_tip.h"

namespace pixelvane {

std::string_view shadeTip() {
  return "*TIP* Use these characters for shading: 176= \u2591  177= \u2592  178= \u2593";
}

}  // namespace pixelvane
