/*
 * Returns the hint with one-byte blocks: 0xB0 is 176, the number printed beside it.
 */
#include "shade_tip.h"

namespace pixelvane {

std::string_view shadeTip() {
  return "*TIP* Use these characters for shading: 176= \xB0  177= \xB1  178= \xB2";
}

}  // namespace pixelvane
