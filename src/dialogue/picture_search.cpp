/*
 * Turns a typed answer into the first picture file that opens, and words the outcome for the
 * console. searchPicture() expands the answer into candidate names and probes them in order,
 * relative to the working folder first and then beside the program. It collects everything in one
 * PictureSearch: recordFound() fills it on success, recordRefusal() on failure. openedLine() and
 * searchFailureLine() only read that result, so they touch no files. Names are stored there
 * unfiltered and pass through shown() when a line is built.
 */
#include "picture_search.h"

#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "file_names.h"
#include "input_names.h"

namespace pixelvane {

namespace {

bool sameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
  // The error_code form keeps a missing or empty path from throwing. Such a pair counts as
  // different folders, so the program's folder is still searched.
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

// Whether `name` is one of the answer's own names: as typed, as a drop typed
// it, each with or without the picture rule's ".bmp".
bool isOwnName(const std::string& answer, const std::string& name) {
  if (name == answer || name == bitmapNameFor(answer)) return true;
  const std::optional<std::string> dropped = droppedNameFor(answer);
  return dropped && (name == *dropped || name == bitmapNameFor(*dropped));
}

// Records `attempts[at]` as the file found, and the later attempts from
// `at` up to `end` that open too and are other files.
void recordFound(PictureSearch& search, const std::vector<std::filesystem::path>& attempts,
                 std::size_t at, std::size_t end, bool byAnotherName) {
  search.found = attempts[at];
  search.foundByAnotherName = byAnotherName;
  if (!byAnotherName) return;
  // Compared by key rather than by spelling, so that another name for the found file is not listed
  // as a second picture.
  const auto foundKey = sameFileKey(attempts[at]);
  for (std::size_t n = at + 1; n < end; ++n) {
    if (canOpenForReading(attempts[n]) && sameFileKey(attempts[n]) != foundKey) {
      search.alsoThere.push_back(displayName(attempts[n]));
    }
  }
}

// Records why none of `attempts` opened: the first name that is there but
// does not open, or else the last name's reason.
void recordRefusal(PictureSearch& search, const std::vector<std::filesystem::path>& attempts) {
  for (const std::filesystem::path& path : attempts) {
    std::optional<Failure> refusal = whyNotReadable(path);
    if (refusal && refusal->kind != FailureKind::NotFound && !refusal->reason.empty()) {
      search.refusedName = displayName(path);
      search.reason = std::move(refusal->reason);
      return;
    }
    // Overwritten on each turn, so the last name's reason is left when the loop ends; refusedName
    // stays empty, and the failure line then names no file before the reason.
    search.reason = refusal ? std::move(refusal->reason) : std::string();
  }
}

}  // namespace

std::string shown(std::string text) {
  for (char& c : text) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative there, and every
    // UTF-8 letter outside ASCII would become '?'.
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
  for (std::size_t n = 0; n < attempts.size(); ++n) {
    if (canOpenForReading(attempts[n])) {
      // For "castle" with only castle.png and castle.gif present, the third candidate opens; it is
      // not an own name, so castle.gif goes into alsoThere.
      recordFound(search, attempts, n, attempts.size(), !isOwnName(answer, search.namesTried[n]));
      return search;
    }
    anyRelative = anyRelative || !attempts[n].has_root_path();
  }

  std::error_code error;
  const std::filesystem::path workingFolder = std::filesystem::current_path(error);
  if (anyRelative && !programFolder.empty() && !sameFolder(workingFolder, programFolder)) {
    // Taken before the loop appends to the same vector, so the loop ends and the second pass
    // probes just the new paths.
    const std::size_t namesInWorkingFolder = attempts.size();
    for (std::size_t i = 0; i < namesInWorkingFolder; ++i) {
      if (!attempts[i].has_root_path()) attempts.push_back(programFolder / attempts[i]);
    }
    for (std::size_t n = namesInWorkingFolder; n < attempts.size(); ++n) {
      if (canOpenForReading(attempts[n])) {
        // A picture beside the program is always named: the answer did not
        // say where it is.
        recordFound(search, attempts, n, attempts.size(), true);
        return search;
      }
    }
  }
  if (anyRelative && !workingFolder.empty()) search.folders.push_back(workingFolder);
  // The list starts with one path per name, so it is longer only if the program's folder was
  // searched too.
  if (attempts.size() > search.namesTried.size()) search.folders.push_back(programFolder);

  recordRefusal(search, attempts);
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
  separator = " in ";
  for (const std::filesystem::path& folder : search.folders) {
    line += separator + shown(displayName(folder));
    separator = " and ";
  }
  line += ": ";
  if (!search.refusedName.empty()) line += '"' + shown(search.refusedName) + "\": ";
  line += search.reason.empty() ? "it does not open" : shown(search.reason);
  return line;
}

std::string openedLine(const PictureSearch& search) {
  if (!search.found || !search.foundByAnotherName) return {};
  std::string line = "Opened \"" + shown(displayName(*search.found)) + '"';
  const char* separator = " (also there: ";
  for (const std::string& name : search.alsoThere) {
    line += separator;
    line += '"' + shown(name) + '"';
    separator = ", ";
  }
  if (!search.alsoThere.empty()) line += ')';
  return line;
}

}  // namespace pixelvane
