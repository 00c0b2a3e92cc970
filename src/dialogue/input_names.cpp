#include "input_names.h"

namespace pixelvane {

std::string bitmapNameFor(std::string typed) {
  constexpr std::string_view kExtension = ".bmp";
  if (typed.size() <= kExtension.size() || !typed.ends_with(kExtension)) typed += kExtension;
  return typed;
}

// The name is handled byte by byte. That is safe in every console code page:
// spaces and quotes are single bytes there, and never the second byte of a
// double-byte letter nor part of a UTF-8 sequence.
std::optional<std::string> droppedNameFor(const std::string& typed) {
  std::string_view name = typed;
  // A Linux terminal types a space after the quoted path.
  name = name.substr(0, name.find_last_not_of(' ') + 1);
  // A Windows console quotes with double quotes, a Linux terminal with single ones.
  if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') &&
      name.back() == name.front()) {
    name = name.substr(1, name.size() - 2);
  }
  if (name.empty() || name.size() == typed.size()) return std::nullopt;
  return std::string(name);
}

std::string scriptNameFor(const std::string& typed) { return typed + ".cfg"; }

}  // namespace pixelvane
