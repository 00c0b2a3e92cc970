// What the command line's halves share: the Windows command line's rules,
// kept here as plain text handling so that they are tested everywhere.
#include "command_line_split.h"

#include <utility>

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

// Reads one argument, from its first character to the blank outside quotes
// that ends it or to the end of the line.
class ArgumentReader {
 public:
  ArgumentReader(std::u16string_view line, std::size_t at) : line_(line), at_(at) {}

  SplitArgument read() {
    while (!atEnd() && (inQuotes_ || !isBlank(line_[at_]))) {
      const char16_t c = line_[at_];
      if (c == u'\\') {
        backslashes();
      } else if (c == u'"') {
        quote();
      } else {
        if (!inQuotes_ && (c == u'*' || c == u'?')) argument_.wildcards = true;
        argument_.text += c;
        ++at_;
      }
    }
    return std::move(argument_);
  }

  std::size_t at() const { return at_; }

 private:
  bool atEnd() const { return at_ >= line_.size(); }

  // A run of backslashes: halved before a quote, which an odd one makes
  // literal; as they are before anything else.
  void backslashes() {
    std::size_t count = 0;
    while (!atEnd() && line_[at_] == u'\\') {
      ++count;
      ++at_;
    }
    if (atEnd() || line_[at_] != u'"') {
      argument_.text.append(count, u'\\');
      return;
    }
    argument_.text.append(count / 2, u'\\');
    if (count % 2 == 1) {
      argument_.text += u'"';
      ++at_;
    }
  }

  // A quote opens or closes a quoted part; "" inside one is a literal quote.
  void quote() {
    argument_.quoted = true;
    if (inQuotes_ && at_ + 1 < line_.size() && line_[at_ + 1] == u'"') {
      argument_.text += u'"';
      at_ += 2;
      return;
    }
    inQuotes_ = !inQuotes_;
    ++at_;
  }

  std::u16string_view line_;
  std::size_t at_;
  bool inQuotes_ = false;
  SplitArgument argument_;
};

}  // namespace

std::vector<SplitArgument> splitCommandLine(std::u16string_view line) {
  std::vector<SplitArgument> arguments;
  std::size_t at = afterProgramName(line);
  for (;;) {
    while (at < line.size() && isBlank(line[at])) ++at;
    if (at >= line.size()) return arguments;
    ArgumentReader reader(line, at);
    arguments.push_back(reader.read());
    at = reader.at();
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
