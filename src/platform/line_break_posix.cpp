/*
 * Gives callers a line feed alone as this host's line ending.
 */
#include "line_break.h"

namespace pixelvane {

std::string_view hostLineBreak() { return "\n"; }

}  // namespace pixelvane
