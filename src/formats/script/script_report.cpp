/*
 * Turns a failed load's facts into one message: the place, if known, then the detail or a stock
 * reason.
 */
#include <string>

#include "script_detail.h"

namespace pixelvane::script_detail {

std::string reasonText(const ScriptFacts& facts) {
  if (facts.result == LoadCode::Complete) return {};
  std::string reason;
  if (facts.line > 0) {
    reason += "line " + std::to_string(facts.line) + ", byte " + std::to_string(facts.byte) + ": ";
  }
  if (!facts.detail.empty()) return reason + facts.detail;
  if (facts.result == LoadCode::OutOfMemory)
    return reason + "not enough memory for the picture's pixels";
  return reason + "the script cannot be read";
}

}  // namespace pixelvane::script_detail
