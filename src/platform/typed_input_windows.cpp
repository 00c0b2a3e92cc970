// Standard input on Windows: a console read as characters, anything else as
// bytes in the code page the console would have given them, both handed on
// as UTF-8.
#include <windows.h>

#include <iostream>

#include "typed_input.h"
#include "windows_console.h"
#include "windows_text.h"

namespace pixelvane {

namespace {

std::size_t readConsoleCharacters(wchar_t* buffer, std::size_t capacity) {
  DWORD read = 0;
  const DWORD wanted = capacity > 0x4000 ? 0x4000 : static_cast<DWORD>(capacity);
  if (ReadConsoleW(GetStdHandle(STD_INPUT_HANDLE), buffer, wanted, &read, nullptr) == 0) return 0;
  return read;
}

}  // namespace

struct TypedInput::State {
  std::unique_ptr<std::streambuf> text;
  std::istream stream{nullptr};
};

TypedInput::TypedInput() : state_(std::make_unique<State>()) {
  if (isConsole(GetStdHandle(STD_INPUT_HANDLE))) {
    state_->text = utf8FromCharacters(readConsoleCharacters);
  } else {
    // The bytes mean what they meant when they were taken as they came: text
    // in the console's input code page, or the ANSI one without a console.
    const UINT codePage = GetConsoleCP() != 0 ? GetConsoleCP() : CP_ACP;
    state_->text = utf8FromCodePageLines(*std::cin.rdbuf(), codePage);
  }
  state_->stream.rdbuf(state_->text.get());
}

TypedInput::~TypedInput() = default;

std::istream& TypedInput::stream() { return state_->stream; }

}  // namespace pixelvane
