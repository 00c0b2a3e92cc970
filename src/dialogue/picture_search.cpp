/*
 * Turns a typed answer into the first path that opens, or into the facts a failure line needs.
 * searchPicture() tries the candidate names as they stand, then the relative ones under the
 * program folder; only when all have failed does it walk the same attempts again to pick a reason.
 * searchFailureLine() words that result, with names, folders and reason passed through shown().
 */
#include "picture_search.h"

#include <system_error>

#include "file_names.h"
#include "input_names.h"

namespace pixelvane {

namespace {

bool sameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  // A folder that cannot be examined counts as different, so the program folder is still searched.
  return std::filesystem::equivalent(a, b, error) && !error;
}

// A folder as the line shows it: below the working folder relative to it
// ("./build"), elsewhere as it is.
std::string shownFolder(const std::filesystem::path& folder,
                        const std::filesystem::path& workingFolder) {
  if (!workingFolder.empty() && folder != workingFolder) {
    const std::filesystem::path inside = folder.lexically_relative(workingFolder);
    // With /home/a as working folder, /home/a/build gives "build" and is shown as "./build";
    // /home/b gives "../b" and keeps its full path.
    if (!inside.empty() && *inside.begin() != "..") {
      return shown(displayName(std::filesystem::path(".") / inside));
    }
  }
  return shown(displayName(folder));
}

}  // namespace

std::string shown(std::string text) {
  for (char& c : text) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8 names
    // would turn into '?'.
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') c = '?';
  }
  return text;
}

PictureSearch searchPicture(const std::string& answer, const std::filesystem::path& programFolder,
                            const PastedNameRules& pastedNames) {
  PictureSearch search;
  search.namesTried = pictureNameCandidates(answer, pastedNames);
  std::vector<std::filesystem::path> attempts;
  for (const std::string& name : search.namesTried) attempts.push_back(pathFromTyped(name));
  bool anyRelative = false;
  for (const std::filesystem::path& path : attempts) {
    if (canOpenForReading(path)) {
      search.found = path;
      return search;
    }
    anyRelative = anyRelative || !path.has_root_path();
  }

  std::error_code error;
  const std::filesystem::path workingFolder = std::filesystem::current_path(error);
  if (anyRelative && !programFolder.empty() && !sameFolder(workingFolder, programFolder)) {
    // Counted before the loop, which appends to `attempts` and must not visit its own additions.
    const std::size_t namesInWorkingFolder = attempts.size();
    for (std::size_t i = 0; i < namesInWorkingFolder; ++i) {
      if (attempts[i].has_root_path()) continue;
      std::filesystem::path beside = programFolder / attempts[i];
      if (canOpenForReading(beside)) {
        search.found = std::move(beside);
        return search;
      }
      attempts.push_back(std::move(beside));
    }
  }
  if (anyRelative && !workingFolder.empty()) search.folders.push_back(workingFolder);
  // More attempts than names means that the program folder was searched too.
  if (attempts.size() > search.namesTried.size()) search.folders.push_back(programFolder);

  for (const std::filesystem::path& path : attempts) {
    ReadRefusal refusal = whyNotReadable(path);
    if (!refusal.missing && !refusal.reason.empty()) {
      search.refusedName = displayName(path);
      search.reason = std::move(refusal.reason);
      return search;
    }
    // Overwritten on each pass, so the last attempt's reason stays, with refusedName left empty.
    search.reason = std::move(refusal.reason);
  }
  return search;
}

std::string searchFailureLine(const PictureSearch& search) {
  std::string line = "Tried";
  const char* separator = " ";
  for (const std::string& name : search.namesTried) {
    line += separator;
    line += '"' + shown(name) + '"';
    separator = ", ";
  }
  std::error_code error;
  const std::filesystem::path workingFolder = std::filesystem::current_path(error);
  separator = " in ";
  for (const std::filesystem::path& folder : search.folders) {
    line += separator + shownFolder(folder, workingFolder);
    separator = " and ";
  }
  line += ": ";
  if (!search.refusedName.empty()) line += '"' + shown(search.refusedName) + "\": ";
  line += search.reason.empty() ? "it does not open" : shown(search.reason);
  return line;
}

}  // namespace pixelvane
