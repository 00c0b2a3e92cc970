// How the system's file managers and terminals hand over a file's name when
// it is dragged into a console or pasted there.
#pragma once

#include <string>

namespace pixelvane {

struct PastedNameRules {
  // A terminal escapes shell characters with a backslash ("my\ pic.png");
  // where the backslash separates folders, it does not.
  bool shellEscapes = false;
  // What "~/" stands for; empty where "~" means nothing.
  std::string homeFolder;
  // A file URI's path names a drive ("file:///C:/art/pic.png" is C:/art/pic.png).
  bool driveLetters = false;
};

// This system's rules, with the user's home folder as it is now.
PastedNameRules pastedNameRules();

}  // namespace pixelvane
