// Where the dialogue looks for the picture an answer names, the line that
// says which file opened when the answer did not name it as it stands, and
// the line that says where it looked when no name opened.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pasted_names.h"

namespace pixelvane {

struct PictureSearch {
  std::optional<std::filesystem::path> found;  // the first name that opens
  // When one opened under a name other than the answer's own (the answer as
  // typed or as a drop typed it, with or without the ".bmp" the rule adds):
  // true, with the later names of the same folder that open too, as the
  // line shows them.
  bool foundByAnotherName = false;
  std::vector<std::string> alsoThere;
  // When none does: the names tried in their order, the folders the
  // relative ones were looked for in, and why the telling one did not open.
  std::vector<std::string> namesTried;
  std::vector<std::filesystem::path> folders;
  std::string refusedName;  // the name the reason is about; empty when nothing was there
  std::string reason;
};

// Tries every name pictureNameCandidates() gives for `answer` by the
// `pastedNames` rules, first in the working folder (relative names as they
// stand), then
// the relative ones in `programFolder` unless that is empty or the working
// folder itself. When none opens, the reason is that of the first name that
// is there but does not open (a folder, a file this user may not read), or
// when nothing is there, that of the last name tried.
PictureSearch searchPicture(const std::string& answer, const std::filesystem::path& programFolder,
                            const PastedNameRules& pastedNames = {});

// Text for a line on the console: a name's bytes with control characters
// shown as '?', so that no typed byte can steer the terminal.
std::string shown(std::string text);

// The one line, without its line break, that tells a failed search: the
// names tried in quotes, where (each folder as an absolute path), and the
// reason; the names as shown() gives them.
std::string searchFailureLine(const PictureSearch& search);

// The line, without its line break, that tells which file opened under
// another name: 'Opened "arrow.png"', and after it '(also there:
// "arrow.jpg")' when later names open too. Empty when the answer named the
// file itself.
std::string openedLine(const PictureSearch& search);

}  // namespace pixelvane
