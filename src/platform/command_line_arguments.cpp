// What the command line's halves share: the Windows command line's rules,
// kept here as plain text handling so that they are tested everywhere.
#include "command_line_split.h"

namespace pixelvane {

namespace {

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Skips the program's name, which has rules of its own: no escapes.
std::size_t afterProgramName(std::u16string_view line) {
  std::size_t at = 0;
  if (!line.empty() && line.front() == u'"') {
    // No escapes here: the name ends at the next quote even after a backslash, and without one it
    // takes the whole line.
    const std::size_t close = line.find(u'"', 1);
    return close == std::u16string_view::npos ? line.size() : close + 1;
  }
  while (at < line.size() && !isBlank(line[at])) ++at;
  return at;
}

}  // namespace

// Each outer pass skips blanks, then gathers one argument up to a blank outside quotes. An
// unclosed quote runs to the end of the line, and an empty pair of quotes still gives an empty
// argument.
std::vector<SplitArgument> splitCommandLine(std::u16string_view line) {
  std::vector<SplitArgument> arguments;
  std::size_t at = afterProgramName(line);
  for (;;) {
    while (at < line.size() && isBlank(line[at])) ++at;
    if (at >= line.size()) return arguments;
    SplitArgument argument;
    bool inQuotes = false;
    while (at < line.size() && (inQuotes || !isBlank(line[at]))) {
      const char16_t c = line[at];
      if (c == u'\\') {
        std::size_t backslashes = 0;
        while (at < line.size() && line[at] == u'\\') {
          ++backslashes;
          ++at;
        }
        // Backslashes escape only right before a quote. Three and a quote give one backslash and a
        // literal quote; two give one backslash and leave the quote to switch quoting on the next
        // pass.
        if (at < line.size() && line[at] == u'"') {
          argument.text.append(backslashes / 2, u'\\');
          if (backslashes % 2 == 1) {
            argument.text += u'"';
            ++at;
          }
        } else {
          argument.text.append(backslashes, u'\\');
        }
        continue;
      }
      if (c == u'"') {
        argument.quoted = true;
        // A doubled quote inside quotes is one literal quote, and quoting goes on.
        if (inQuotes && at + 1 < line.size() && line[at + 1] == u'"') {
          argument.text += u'"';
          at += 2;
          continue;
        }
        inQuotes = !inQuotes;
        ++at;
        continue;
      }
      if (!inQuotes && (c == u'*' || c == u'?')) argument.wildcards = true;
      argument.text += c;
      ++at;
    }
    arguments.push_back(std::move(argument));
  }
}

// The whole name must fit, and only a to z ignore case.
bool matchesPattern(std::u16string_view pattern, std::u16string_view name) {
  const auto fold = [](char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
  };
  // The classic walk with one point to come back to after the last "*".
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::u16string_view::npos;
  std::size_t resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || fold(pattern[p]) == fold(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      resume = n;
    } else if (star != std::u16string_view::npos) {
      // On a mismatch the last star takes one more character. For *ab against aab, b fails on the
      // second a, so the star takes the first a and ab then fits.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

}  // namespace pixelvane
