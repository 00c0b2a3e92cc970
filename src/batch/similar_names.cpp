#include "similar_names.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "file_names.h"

namespace pixelvane {

namespace {

// The extensions of the picture formats, as the dialogue tries them; image
// scripts are left out: a script offered for "art" would be "art.cfg",
// whose own script it is.
constexpr std::array<std::string_view, 6> kExtensions = {".bmp",  ".png", ".jpg",
                                                         ".jpeg", ".gif", ".webp"};

std::string inCapitals(std::string_view text) {
  std::string capitals(text);
  std::transform(capitals.begin(), capitals.end(), capitals.begin(), [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  return capitals;
}

}  // namespace

std::vector<std::string> similarPictureNames(const std::filesystem::path& missing,
                                             std::size_t most) {
  std::vector<std::string> names;
  if (!missing.has_filename() || !missing.has_stem()) return names;
  const auto missingKey = sameFileKey(missing);
  std::vector<std::filesystem::path::string_type> seen;
  for (const std::string_view extension : kExtensions) {
    for (const std::string& spelled : {std::string(extension), inCapitals(extension)}) {
      if (names.size() >= most) return names;
      std::filesystem::path candidate = missing;
      candidate.replace_extension(pathFromArgument(spelled));
      const auto key = sameFileKey(candidate);
      // The same file twice where names ignore case, or the name itself.
      if (key == missingKey || std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
      if (!canOpenForReading(candidate)) continue;
      seen.push_back(key);
      names.push_back(displayName(candidate));
    }
  }
  return names;
}

std::string didYouMean(const std::vector<std::string>& names) {
  if (names.empty()) return {};
  std::string text = "; did you mean ";
  for (std::size_t n = 0; n < names.size(); ++n) {
    if (n > 0) text += n + 1 == names.size() ? " or " : ", ";
    text += '"' + names[n] + '"';
  }
  return text + "?";
}

}  // namespace pixelvane
