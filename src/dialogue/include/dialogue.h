// The converter's whole dialogue with the user: the banner and instructions
// once, then one conversion after another until the input ends.
#pragma once

#include <filesystem>
#include <functional>
#include <istream>

#include "console.h"
#include "pasted_names.h"

namespace pixelvane {

struct DialogueIo {
  std::istream& answers;
  Console& console;
  // Suspends the program for a number of milliseconds.
  std::function<void(int milliseconds)> pause;
  // Where relative picture names are looked for when the working folder
  // has none of them: the program's own folder; empty for nowhere else.
  std::filesystem::path programFolder = {};
  // How names dragged from a file manager or pasted from a terminal look
  // here; by default none of those forms is taken.
  PastedNameRules pastedNames = {};
};

// Returns only when the answers run out.
void runDialogue(const DialogueIo& io);

}  // namespace pixelvane
