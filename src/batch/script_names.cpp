/*
 * Derives script paths from picture paths and looks for collisions among them. findNameClash needs
 * both lists in the same order, because an index into either stands for the same picture. Paths
 * are compared by their sameFileKey.
 */
#include "script_names.h"

#include <map>

#include "file_names.h"

namespace pixelvane {

std::filesystem::path scriptPathFor(const std::filesystem::path& picture,
                                    const std::filesystem::path& outputDir) {
  std::filesystem::path script = outputDir.empty() ? picture : outputDir / picture.filename();
  script.replace_extension(".cfg");
  return script;
}

std::filesystem::path streamScriptPathFor(const std::filesystem::path& picture,
                                          const std::filesystem::path& outputDir) {
  return scriptPathFor(picture.filename(), outputDir);
}

std::optional<NameClash> findNameClash(const std::vector<std::filesystem::path>& pictures,
                                       const std::vector<std::filesystem::path>& scripts) {
  std::map<std::filesystem::path::string_type, std::size_t> pictureAt;
  for (std::size_t n = 0; n < pictures.size(); ++n) pictureAt.emplace(sameFileKey(pictures[n]), n);
  std::map<std::filesystem::path::string_type, std::size_t> scriptOf;
  for (std::size_t n = 0; n < scripts.size(); ++n) {
    const auto key = sameFileKey(scripts[n]);
    // A picture already named x.cfg, with its script beside it, matches itself here, so first and
    // second can be equal.
    if (const auto picture = pictureAt.find(key); picture != pictureAt.end()) {
      return NameClash{n, picture->second, true};
    }
    // With a.bmp and a.png, n = 1 finds a.cfg held by 0, and the result is {0, 1, false}.
    const auto [earlier, isNew] = scriptOf.emplace(key, n);
    if (!isNew) return NameClash{earlier->second, n, false};
  }
  return std::nullopt;
}

}  // namespace pixelvane
