#include <string>

#include "script_facts.h"

namespace pixelvane::script_detail {

std::string diagnosticLine(const ScriptFacts& facts) {
  if (facts.result == LoadCode::Complete) return {};
  std::string line = "Script error: ";
  if (facts.line > 0) {
    line += "line " + std::to_string(facts.line) + ", byte " + std::to_string(facts.byte) + ": ";
  }
  if (!facts.detail.empty()) return line + facts.detail + "\n";
  switch (facts.result) {
    case LoadCode::OutOfMemory:
      return line + "not enough memory for the picture's pixels\n";
    default:
      return line + "the script cannot be read\n";
  }
}

}  // namespace pixelvane::script_detail
