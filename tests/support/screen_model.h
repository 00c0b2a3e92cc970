// What a terminal shows after it has been sent some text: the bytes with
// their backspaces, tabs and line breaks applied, as lines of characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pixelvane {

// Backspace moves one column left (never past the first), a tab moves to
// the next multiple of eight, a line feed starts the next line at its first
// column and a carriage return goes back to the first column; every other
// byte is drawn at the cursor and moves it right. Columns moved over without
// being drawn show blanks. The lines are joined with line feeds.
inline std::string screenOf(std::string_view bytes) {
  std::vector<std::string> lines(1);
  std::size_t column = 0;
  for (const char c : bytes) {
    std::string& line = lines.back();
    switch (c) {
      case '\b':
        if (column > 0) --column;
        break;
      case '\t':
        column = (column / 8 + 1) * 8;
        break;
      case '\n':
        lines.emplace_back();
        column = 0;
        break;
      case '\r':
        column = 0;
        break;
      default:
        if (line.size() <= column) line.resize(column + 1, ' ');
        line[column++] = c;
    }
  }
  std::string screen;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) screen += '\n';
    screen += lines[i];
  }
  return screen;
}

}  // namespace pixelvane
