// The names the user types, completed the way the converter uses them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pasted_names.h"

namespace pixelvane {

// The picture to read: ".bmp" is appended unless the name already ends in
// exactly ".bmp" (case counts) after at least one other character.
std::string bitmapNameFor(std::string typed);

// The name a console or terminal types for a file dropped into it: the answer
// without its trailing spaces, then without one pair of matching quotes
// ("..." or '...') that wrap what is left. Spaces inside the quotes belong to
// the name and are kept. Nothing when the answer has neither, or when no name
// is left: then it cannot have come from a drop.
std::optional<std::string> droppedNameFor(const std::string& typed);

// The name a file manager or a terminal hands over in other forms, by
// `rules`: a file URI ("file:///home/me/my%20pic.png", percent-decoded, of
// this computer only: no host or "localhost"); a name with shell characters
// escaped by backslashes ("/home/me/my\ pic.png"); a name that starts with
// "~/" for the home folder. Quotes around it and a trailing space are left
// out first, as for a drop. Nothing when the answer is in none of the forms.
std::optional<std::string> pastedNameFor(const std::string& typed, const PastedNameRules& rules);

// The names an answer may mean, in the order they are tried: the picture
// rule's name for the answer as typed, then for the name a drop would have
// typed; then those two names as they stand, for pictures whose name does
// not end in ".bmp" ("pic.png", "PIC.BMP"), unless they are empty or end in
// a space or a dot; then the pasted name (pastedNameFor) as it stands and by
// the picture rule; then, for each of the typed, dropped and pasted names
// that has no extension, the name with ".png", ".jpg", ".jpeg", ".gif" and
// ".webp" ("castle" tries "castle.bmp", "castle", "castle.png", ...
// "castle.webp"). Each name appears once. The names are tried in this
// order, so every answer that named a picture by the earlier names still
// names the same one, and the picture rule's name comes first.
std::vector<std::string> pictureNameCandidates(const std::string& typed,
                                               const PastedNameRules& rules = {});

// The script to write: ".cfg" is always appended.
std::string scriptNameFor(const std::string& typed);

}  // namespace pixelvane
