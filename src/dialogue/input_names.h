// The names the user types, completed the way the converter uses them.
#pragma once

#include <optional>
#include <string>
#include <vector>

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

// The names an answer may mean, in the order they are tried: the picture
// rule's name for the answer as typed, then for the name a drop would have
// typed; then those two names as they stand, for pictures whose name does
// not end in ".bmp" ("pic.png", "PIC.BMP"), unless they are empty or end in
// a space or a dot; then, for each of those two that has no extension, the
// name with ".png", ".jpg", ".jpeg", ".gif" and ".webp" ("castle" tries
// "castle.bmp", "castle", "castle.png", ... "castle.webp"). Each name
// appears once. The names are tried in this order, so every answer that
// named a picture by the earlier names still names the same one.
std::vector<std::string> pictureNameCandidates(const std::string& typed);

// The script to write: ".cfg" is always appended.
std::string scriptNameFor(const std::string& typed);

}  // namespace pixelvane
