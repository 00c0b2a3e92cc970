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
  std::vector<RunOutput> outputs;
  for (std::size_t n = 0; n < scripts.size(); ++n) outputs.push_back({scripts[n], n});
  return findNameClash(pictures, outputs);
}

std::optional<NameClash> findNameClash(const std::vector<std::filesystem::path>& pictures,
                                       const std::vector<RunOutput>& outputs) {
  std::map<std::filesystem::path::string_type, std::size_t> pictureAt;
  for (std::size_t n = 0; n < pictures.size(); ++n) pictureAt.emplace(sameFileKey(pictures[n]), n);
  std::map<std::filesystem::path::string_type, std::size_t> outputAt;
  for (std::size_t n = 0; n < outputs.size(); ++n) {
    const RunOutput& output = outputs[n];
    const auto key = sameFileKey(output.path);
    if (const auto picture = pictureAt.find(key); picture != pictureAt.end()) {
      return NameClash{output.picture, picture->second, true, output.kind, output.path};
    }
    const auto [earlier, isNew] = outputAt.emplace(key, n);
    if (!isNew) {
      const RunOutput& first = outputs[earlier->second];
      return NameClash{first.picture, output.picture, false, first.kind, first.path};
    }
  }
  return std::nullopt;
}

}  // namespace pixelvane
