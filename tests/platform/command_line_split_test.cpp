// The Windows command line as the program splits it itself: the C
// runtime's rules for quotes and backslashes, which arguments were quoted,
// and the patterns it expands.
#include "command_line_split.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pixelvane {

namespace {

// Converts one UTF-16 unit to one char, which is right only for ASCII text; the cases here hold
// nothing else.
std::string narrow(const std::u16string& text) { return {text.begin(), text.end()}; }

// A copy of a split argument with narrow text, which can be compared as a whole and which
// GoogleTest can print: an unquoted g*.bmp shows as [g*.bmp wild].
struct Split {
  std::string text;
  bool quoted;
  bool wildcards;
  friend bool operator==(const Split&, const Split&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Split& s) {
    return out << '[' << s.text << (s.quoted ? " quoted" : "") << (s.wildcards ? " wild" : "")
               << ']';
  }
};

std::vector<Split> split(const std::u16string& line) {
  std::vector<Split> result;
  for (const SplitArgument& a : splitCommandLine(line)) {
    result.push_back({narrow(a.text), a.quoted, a.wildcards});
  }
  return result;
}

// The program's name is left out of the result. Backslashes count only before a quote: four and a
// quote give two backslashes and open a quoted part, while one and a quote give a plain quote
// character and leave the argument unquoted. Quotes anywhere in an argument mark it as quoted, but
// a star makes it a pattern only outside them, so "a*"* is both.
TEST(CommandLineSplit, FollowsTheCRuntimesRules) {
  const struct {
    std::u16string line;
    std::vector<Split> arguments;
  } cases[] = {
      {u"pixelvane.exe", {}},
      {u"pixelvane.exe   ", {}},
      {u"pixelvane.exe a b\tc", {{"a", false, false}, {"b", false, false}, {"c", false, false}}},
      {u"\"C:\\Program Files\\pv\\pixelvane.exe\" g*.bmp", {{"g*.bmp", false, true}}},
      {u"C:\\pv\\pixelvane.exe \"g*.bmp\"", {{"g*.bmp", true, false}}},
      {u"pv \"my pic.bmp\" x?.png", {{"my pic.bmp", true, false}, {"x?.png", false, true}}},
      {u"pv a\"b c\"d", {{"ab cd", true, false}}},
      {u"pv \"a*\"*", {{"a**", true, true}}},
      {u"pv a\\\\b \\\\\\\\\"c d\" e\\\"f", {{"a\\\\b", false, false},
                                              {"\\\\c d", true, false},
                                              {"e\"f", false, false}}},
      {u"pv \"a\"\"b\" \"\"", {{"a\"b", true, false}, {"", true, false}}},
      {u"pv dir\\\\*.bmp -o out", {{"dir\\\\*.bmp", false, true},
                                   {"-o", false, false},
                                   {"out", false, false}}},
      {u"pv \"unclosed *", {{"unclosed *", true, false}}},
  };
  // Whole lists are compared, so a missing or extra argument fails as well as a wrong flag.
  for (const auto& c : cases) EXPECT_EQ(split(c.line), c.arguments) << narrow(c.line);
}

TEST(CommandLineSplit, PatternsMatchAsWindowsShellsMeanThem) {
  const struct {
    std::u16string pattern;
    std::u16string name;
    bool matches;
  } cases[] = {
      {u"*.bmp", u"castle.bmp", true},   {u"*.bmp", u"castle.BMP", true},
      {u"*.bmp", u"castle.bmpx", false}, {u"g*.bmp", u"g.bmp", true},
      {u"g*.bmp", u"tree.bmp", false},   {u"g?.bmp", u"g1.bmp", true},
      {u"g?.bmp", u"g12.bmp", false},    {u"*", u"anything", true},
      {u"*a*b*", u"xxaYYbzz", true},     {u"*a*b*", u"xxbYYazz", false},
      {u"a*", u"", false},               {u"*", u"", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matchesPattern(c.pattern, c.name), c.matches)
        << narrow(c.pattern) << " / " << narrow(c.name);
  }
}

}  // namespace

}  // namespace pixelvane
