// Standard input as the dialogue reads it: lines of text carried as UTF-8.
//
// On Windows a console is read as characters (ReadConsoleW), so that a name
// outside the console's code page arrives whole; input from a pipe or a file
// is read as bytes, as always, in the console's input code page (the ANSI
// code page without a console), and handed on in UTF-8. Ctrl+Z in what is
// typed ends the input, as it does for the C runtime's text streams.
// Elsewhere standard input's bytes are handed on as they come.
#pragma once

#include <istream>
#include <memory>

namespace pixelvane {

class TypedInput {
 public:
  TypedInput();
  ~TypedInput();
  TypedInput(const TypedInput&) = delete;
  TypedInput& operator=(const TypedInput&) = delete;

  std::istream& stream();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace pixelvane
