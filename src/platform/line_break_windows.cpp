/*
 * Gives callers carriage return then line feed, two characters, as this host's line ending.
 */
#include "line_break.h"

namespace pixelvane {

std::string_view hostLineBreak() { return "\r\n"; }

}  // namespace pixelvane
