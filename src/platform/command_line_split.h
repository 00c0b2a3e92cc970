// A Windows command line split into arguments by the rules of Microsoft's C
// runtime, with what the caller needs to know of each: whether any of it was
// quoted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pixelvane {

struct SplitArgument {
  std::u16string text;
  // Some of it stood between double quotes: it is taken as it is.
  bool quoted = false;
  // "*" or "?" outside quotes.
  bool wildcards = false;
};

// The arguments after the program's name. The name ends at the first space
// or tab, or, when it starts with a quote, at the next quote. After it,
// spaces and tabs outside quotes separate arguments; 2n backslashes before a
// quote give n backslashes and the quote opens or closes a quoted part,
// 2n + 1 give n backslashes and a literal quote; other backslashes are
// literal; inside a quoted part "" is a literal quote.
std::vector<SplitArgument> splitCommandLine(std::u16string_view line);

// Whether `name` matches `pattern`: "*" any run of characters, "?" any one,
// ASCII letters in either case.
bool matchesPattern(std::u16string_view pattern, std::u16string_view name);

}  // namespace pixelvane
