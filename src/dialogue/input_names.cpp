#include "input_names.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>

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

std::vector<std::string> pictureNameCandidates(const std::string& typed) {
  const std::optional<std::string> dropped = droppedNameFor(typed);
  std::vector<std::string> names;
  const auto add = [&names](std::string name) {
    if (std::find(names.begin(), names.end(), name) == names.end())
      names.push_back(std::move(name));
  };
  add(bitmapNameFor(typed));
  if (dropped) add(bitmapNameFor(*dropped));
  // Windows drops a name's trailing spaces and dots when it opens a file, so
  // such a name as it stands would open another file than the one named.
  const auto addAsTyped = [&add](const std::string& name) {
    if (!name.empty() && name.back() != ' ' && name.back() != '.') add(name);
  };
  addAsTyped(typed);
  if (dropped) addAsTyped(*dropped);
  // A name without an extension, with each of the other formats' in turn.
  constexpr std::array<std::string_view, 5> kExtensions = {".png", ".jpg", ".jpeg", ".gif",
                                                           ".webp"};
  const auto addWithExtensions = [&](const std::string& name) {
    if (name.empty() || name.back() == ' ' || name.back() == '.') return;
    if (!std::filesystem::path(name).extension().empty()) return;
    for (const std::string_view extension : kExtensions) add(name + std::string(extension));
  };
  addWithExtensions(typed);
  if (dropped) addWithExtensions(*dropped);
  return names;
}

std::string scriptNameFor(const std::string& typed) { return typed + ".cfg"; }

}  // namespace pixelvane
