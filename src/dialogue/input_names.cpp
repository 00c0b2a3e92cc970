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

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%20" and the like as their bytes; a "%" without two hex digits stays.
std::string percentDecoded(std::string_view text) {
  std::string decoded;
  for (std::size_t n = 0; n < text.size(); ++n) {
    if (text[n] == '%' && n + 2 < text.size()) {
      const int high = hexDigit(text[n + 1]);
      const int low = hexDigit(text[n + 2]);
      if (high >= 0 && low >= 0) {
        decoded.push_back(static_cast<char>(high * 16 + low));
        n += 2;
        continue;
      }
    }
    decoded.push_back(text[n]);
  }
  return decoded;
}

// The path of a file URI of this computer; nothing for another host.
std::optional<std::string> fileUriPath(std::string_view uri, const PastedNameRules& rules) {
  constexpr std::string_view kScheme = "file://";
  if (!uri.starts_with(kScheme)) return std::nullopt;
  uri.remove_prefix(kScheme.size());
  const std::size_t slash = uri.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view host = uri.substr(0, slash);
  if (!host.empty() && host != "localhost") return std::nullopt;
  std::string path = percentDecoded(uri.substr(slash));
  // "/C:/art/pic.png" names drive C.
  const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (rules.driveLetters && path.size() >= 3 && isLetter(path[1]) && path[2] == ':') {
    path.erase(0, 1);
  }
  return path;
}

// "my\ pic.png" as the shell reads it: each backslash gives the next byte as it is.
std::string unescaped(std::string_view text) {
  std::string name;
  for (std::size_t n = 0; n < text.size(); ++n) {
    if (text[n] == '\\' && n + 1 < text.size()) ++n;
    name.push_back(text[n]);
  }
  return name;
}

// The answer without its trailing spaces, but for an escaped one, and
// without quotes around what is left.
std::string_view unwrapped(std::string_view name, bool shellEscapes) {
  while (!name.empty() && name.back() == ' ' &&
         !(shellEscapes && name.size() >= 2 && name[name.size() - 2] == '\\')) {
    name.remove_suffix(1);
  }
  if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') &&
      name.back() == name.front()) {
    name = name.substr(1, name.size() - 2);
  }
  return name;
}

}  // namespace

std::optional<std::string> pastedNameFor(const std::string& typed, const PastedNameRules& rules) {
  const std::string_view name = unwrapped(typed, rules.shellEscapes);
  std::optional<std::string> pasted = fileUriPath(name, rules);
  if (!pasted && rules.shellEscapes && name.find('\\') != std::string_view::npos) {
    pasted = unescaped(name);
  }
  const std::string current = pasted ? *pasted : std::string(name);
  if (!rules.homeFolder.empty() && current.starts_with("~/")) {
    pasted = rules.homeFolder + current.substr(1);
  }
  if (!pasted || pasted->empty()) return std::nullopt;
  return pasted;
}

std::vector<std::string> pictureNameCandidates(const std::string& typed,
                                               const PastedNameRules& rules) {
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
  const std::optional<std::string> pasted = pastedNameFor(typed, rules);
  if (pasted) {
    add(*pasted);
    add(bitmapNameFor(*pasted));
  }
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
  if (pasted) addWithExtensions(*pasted);
  return names;
}

std::string scriptNameFor(const std::string& typed) { return typed + ".cfg"; }

}  // namespace pixelvane
