// File names on POSIX systems are bytes, used as they are.
#include <algorithm>
#include <string_view>

#include "file_names.h"
#include "name_case.h"

namespace pixelvane {

std::filesystem::path pathFromTyped(const std::string& typed) {
  return std::filesystem::path(typed);
}

std::filesystem::path pathFromArgument(const std::string& argument) {
  return std::filesystem::path(argument);
}

std::string displayName(const std::filesystem::path& path) { return path.native(); }

std::string commandLineWord(const std::string& name) {
  constexpr std::string_view kPlain = "./_-+,=@%";
  // Without the empty check, all_of would hold for an empty name and the word would vanish from
  // the command line; it becomes '' instead.
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [&](char c) {
    // Where char is signed, a byte such as 0xC3 is negative and would fail the 0x80 test below.
    const auto byte = static_cast<unsigned char>(c);
    const bool letterOrDigit =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return letterOrDigit || byte >= 0x80 || kPlain.find(c) != std::string_view::npos;
  });
  if (plain) return name;
  std::string word = "'";
  for (const char c : name) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so the quotes close, an escaped quote follows
      // and they open again: it's becomes 'it'\''s'.
      word += "'\\''";
    } else {
      word += c;
    }
  }
  return word + "'";
}

// Names differ in case here.
std::string inComparedCase(std::string text) { return text; }

}  // namespace pixelvane
