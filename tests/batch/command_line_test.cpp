/*
 * Feeds argument lists, without the program's name, to parseCommandLine and checks the CommandLine
 * that comes back. The action is compared first, as it decides what else counts: the options after
 * Convert, the problem text after UsageError. The two parameterised suites make a test of each
 * table row, while the later tests loop over a table of their own and print the row's arguments
 * when a check fails. The last test looks at the usage text alone.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace pixelvane {

namespace {

using Action = CommandLine::Action;

// One row of the table below: the arguments and what parsing them must give. For an action other
// than Convert the last three fields are fillers that the test does not compare.
struct ParseCase {
  const char* name;
  std::vector<std::string> arguments;
  Action action;
  std::vector<std::string> pictures;
  // Empty when no folder is given. An empty folder cannot be asked for, since "--output-dir=" is a
  // usage error.
  std::string outputDir;
  // 0 stands for no -j given; it cannot be mistaken for a user's choice, because "-j 0" is
  // refused.
  unsigned jobs;
  // googletest prints the parameter with this in failures and test lists; without it, it would
  // dump the struct's bytes, pointers included.
  friend std::ostream& operator<<(std::ostream& out, const ParseCase& c) { return out << c.name; }
};

// The instantiated suite is named Arguments/ParseCommandLine, so the plain TESTs further down can
// use the name ParseCommandLine without clashing with this fixture.
class ParseCommandLine : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLine, FindsTheActionPicturesAndOptions) {
  const ParseCase& c = GetParam();
  const CommandLine parsed = parseCommandLine(c.arguments);
  // The problem text is streamed so that a row refused by mistake shows the parser's own reason.
  EXPECT_EQ(parsed.action, c.action) << parsed.problem;
  if (c.action != Action::Convert) return;
  EXPECT_EQ(parsed.options.pictures, c.pictures);
  EXPECT_EQ(parsed.options.outputDir, c.outputDir);
  EXPECT_EQ(parsed.options.jobs, c.jobs);
}

// The job rows test both ends of the range: 1 and 256 pass, 0 and 257 do not, and twenty nines are
// more than 64 bits hold. In a bundle, the first letter that takes a value takes all the rest:
// "-qj2" is quiet with 2 jobs, but "-j3q" asks for "3q" jobs and fails. When an option is repeated
// the last one wins, so "-oout" followed by "--output-dir=x" gives "x". The names become test
// names, so each must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ParseCommandLine,
    testing::Values(
        ParseCase{"PicturesAsGiven",
                  {"maps/pic.bmp", "PIC.BMP", "art"},
                  Action::Convert,
                  {"maps/pic.bmp", "PIC.BMP", "art"},
                  "",
                  0},
        ParseCase{
            "OutputDirSeparate", {"-o", "out", "a.bmp"}, Action::Convert, {"a.bmp"}, "out", 0},
        ParseCase{"OutputDirLong",
                  {"a.bmp", "--output-dir", "my out"},
                  Action::Convert,
                  {"a.bmp"},
                  "my out",
                  0},
        ParseCase{"OutputDirJoined",
                  {"-oout", "--output-dir=x", "a.bmp"},
                  Action::Convert,
                  {"a.bmp"},
                  "x",
                  0},
        ParseCase{"JobsForms", {"-j", "3", "a.bmp"}, Action::Convert, {"a.bmp"}, "", 3},
        ParseCase{"JobsJoined", {"-j12", "a.bmp"}, Action::Convert, {"a.bmp"}, "", 12},
        ParseCase{"JobsLongEquals", {"--jobs=256", "a.bmp"}, Action::Convert, {"a.bmp"}, "", 256},
        ParseCase{"JobsLong", {"--jobs", "1", "a.bmp"}, Action::Convert, {"a.bmp"}, "", 1},
        ParseCase{"DashDashEndsOptions",
                  {"--", "-j", "--help", "a.bmp"},
                  Action::Convert,
                  {"-j", "--help", "a.bmp"},
                  "",
                  0},
        ParseCase{"LoneDashIsAPicture", {"-"}, Action::Convert, {"-"}, "", 0},
        ParseCase{"ShortHelp", {"a.bmp", "-h"}, Action::Help, {}, "", 0},
        ParseCase{"LongHelp", {"--help"}, Action::Help, {}, "", 0},
        ParseCase{"Version", {"--version", "a.bmp"}, Action::Version, {}, "", 0},
        ParseCase{"NoPicture", {"-j", "2"}, Action::UsageError, {}, "", 0},
        ParseCase{"OnlyDashDash", {"--"}, Action::UsageError, {}, "", 0},
        ParseCase{"UnknownShort", {"-x", "a.bmp"}, Action::UsageError, {}, "", 0},
        ParseCase{"UnknownLong", {"--jobz=2", "a.bmp"}, Action::UsageError, {}, "", 0},
        ParseCase{"ShortVersionIsUnknown", {"-v", "a.bmp"}, Action::UsageError, {}, "", 0},
        ParseCase{"JobsZero", {"-j", "0", "a.bmp"}, Action::UsageError, {}, "", 0},
        ParseCase{"JobsNegative", {"-j", "-2", "a.bmp"}, Action::UsageError, {}, "", 0},
        ParseCase{"JobsNotANumber", {"-j", "many", "a.bmp"}, Action::UsageError, {}, "", 0},
        ParseCase{"JobsTrailing", {"-j", "4x", "a.bmp"}, Action::UsageError, {}, "", 0},
        ParseCase{"JobsSigned", {"-j", "+4", "a.bmp"}, Action::UsageError, {}, "", 0},
        ParseCase{"JobsTooMany", {"-j", "257", "a.bmp"}, Action::UsageError, {}, "", 0},
        ParseCase{
            "JobsHuge", {"-j", "99999999999999999999", "a.bmp"}, Action::UsageError, {}, "", 0},
        ParseCase{"JobsMissingValue", {"a.bmp", "-j"}, Action::UsageError, {}, "", 0},
        ParseCase{"OutputMissingValue", {"a.bmp", "--output-dir"}, Action::UsageError, {}, "", 0},
        ParseCase{"OutputEmptyValue", {"--output-dir=", "a.bmp"}, Action::UsageError, {}, "", 0},
        // The forms of GNU tools: bundled short options, a value attached or
        // next, long options shortened while they stay unique.
        ParseCase{"BundledWithAttachedValue", {"-qj2", "a.bmp"}, Action::Convert, {"a.bmp"}, "", 2},
        ParseCase{
            "BundledWithNextValue", {"-qo", "out", "a.bmp"}, Action::Convert, {"a.bmp"}, "out", 0},
        ParseCase{"BundledValueTakesTheRest", {"-j3q", "a.bmp"}, Action::UsageError, {}, "", 0},
        ParseCase{"LongPrefixes",
                  {"--out", "dir", "--jo=3", "a.bmp", "--qui"},
                  Action::Convert,
                  {"a.bmp"},
                  "dir",
                  3},
        ParseCase{"OneLetterPrefix", {"--o=x", "-j", "4", "b"}, Action::Convert, {"b"}, "x", 4},
        ParseCase{"HelpPrefix", {"a.bmp", "--he"}, Action::Help, {}, "", 0},
        ParseCase{"VersionPrefix", {"--vers"}, Action::Version, {}, "", 0},
        ParseCase{"HelpInABundle", {"-qh"}, Action::Help, {}, "", 0},
        ParseCase{"BundledUnknown", {"-qx", "a.bmp"}, Action::UsageError, {}, "", 0},
        ParseCase{"PrefixLongerThanTheName", {"--jobss=2", "a.bmp"}, Action::UsageError, {}, "", 0},
        ParseCase{"FlagWithAValue", {"--qui=1", "a.bmp"}, Action::UsageError, {}, "", 0},
        ParseCase{"BundledValueMissing", {"a.bmp", "-qj"}, Action::UsageError, {}, "", 0},
        ParseCase{"OptionAfterPictures",
                  {"a.bmp", "b.bmp", "-j2"},
                  Action::Convert,
                  {"a.bmp", "b.bmp"},
                  "",
                  2}),
    [](const testing::TestParamInfo<ParseCase>& param) { return std::string(param.param.name); });

// A usage error says what was wrong, naming the argument.
struct ProblemCase {
  std::vector<std::string> arguments;
  // Text that must occur somewhere in the problem; quotes are part of it, so '-x' does not match a
  // message that merely echoes '-qx'.
  const char* mentioned;
  // The case's name in the test list: what the problem must mention, so that
  // the name is the same in every build.
  friend void PrintTo(const ProblemCase& c, std::ostream* os) { *os << c.mentioned; }
};

// A separate fixture, because a fixture has one parameter type and these rows are ProblemCase, not
// ParseCase.
class UsageProblem : public testing::TestWithParam<ProblemCase> {};

TEST_P(UsageProblem, NamesTheArgument) {
  const CommandLine parsed = parseCommandLine(GetParam().arguments);
  // ASSERT ends the test here, as the problem text means nothing once the action is another one.
  ASSERT_EQ(parsed.action, Action::UsageError);
  EXPECT_NE(parsed.problem.find(GetParam().mentioned), std::string::npos) << parsed.problem;
}

// The message names the part at fault, not always the argument as typed: "-qx" is reported as
// '-x', and "--qu=1" by the full name '--quiet'. A missing value and an empty list have nothing to
// quote, so those rows look for plain words.
INSTANTIATE_TEST_SUITE_P(Arguments, UsageProblem,
                         testing::Values(ProblemCase{{"--colour", "a.bmp"}, "'--colour'"},
                                         ProblemCase{{"-j", "lots", "a.bmp"}, "'lots'"},
                                         ProblemCase{{"a.bmp", "-o"}, "'-o'"},
                                         ProblemCase{{"-s", "64y", "a.bmp"}, "'64y'"},
                                         ProblemCase{{"--filter=box", "a.bmp"}, "'box'"},
                                         ProblemCase{{"a.bmp", "--size"}, "a size"},
                                         ProblemCase{{}, "no picture"},
                                         ProblemCase{{"-qx", "a.bmp"}, "'-x'"},
                                         ProblemCase{{"--qu=1", "a.bmp"}, "'--quiet'"},
                                         ProblemCase{{"--filter", "smooth", "a.bmp"}, "'--size'"}));

// The exact lines: the ones the parser always gave, and those of the forms
// and rules it reads now.
TEST(ParseCommandLine, SaysExactlyWhatIsWrong) {
  // The names quoted follow several rules. An unknown long option loses its value ("--jobz=2"
  // gives '--jobz'), and a bundle stops at its first unknown letter ("-qvx" gives '-v'). A
  // shortened option that lacks its value is quoted as typed ('--out'), but one given a value it
  // does not take is quoted in full ('--quiet'). A filter without a size is refused even when the
  // picture is '-'.
  const struct {
    std::vector<std::string> arguments;
    const char* problem;
  } cases[] = {
      {{"-q"}, "no picture given"},
      {{"--quiet", "--"}, "no picture given"},
      {{"-j", "300", "a.bmp"}, "'300' is not a number of jobs from 1 to 256"},
      {{"-qj999", "a.bmp"}, "'999' is not a number of jobs from 1 to 256"},
      {{"--colour", "a.bmp"}, "unknown option '--colour'"},
      {{"--jobz=2", "a.bmp"}, "unknown option '--jobz'"},
      {{"-x", "a.bmp"}, "unknown option '-x'"},
      {{"-qvx", "a.bmp"}, "unknown option '-v'"},
      {{"a.bmp", "-j"}, "option '-j' needs a number"},
      {{"a.bmp", "-qj"}, "option '-j' needs a number"},
      {{"a.bmp", "--output-dir"}, "option '--output-dir' needs a folder"},
      {{"a.bmp", "--out"}, "option '--out' needs a folder"},
      {{"--output-dir=", "a.bmp"}, "option '--output-dir' needs a folder"},
      {{"a.bmp", "--size"}, "option '--size' needs a size"},
      {{"a.bmp", "--filter"}, "option '--filter' needs a name"},
      {{"--qu=1", "a.bmp"}, "option '--quiet' takes no value"},
      {{"--help=me"}, "option '--help' takes no value"},
      {{"--filter", "smooth", "a.bmp"}, "option '--filter' does nothing without '--size'"},
      {{"--fil=nearest", "-"}, "option '--filter' does nothing without '--size'"},
  };
  for (const auto& c : cases) {
    const CommandLine parsed = parseCommandLine(c.arguments);
    EXPECT_EQ(parsed.action, Action::UsageError) << testing::PrintToString(c.arguments);
    // Whole lines are compared here, so a change of wording in the parser needs the same change in
    // the table.
    EXPECT_EQ(parsed.problem, c.problem) << testing::PrintToString(c.arguments);
  }
}

// -s/--size and --filter: the bound and the filter they set, or a usage
// error for a malformed value.
TEST(ParseCommandLine, ReadsTheSizeAndTheFilter) {
  // A side left open is 0 in SizeBound: "64x" gives {64, 0} and "x64" gives {0, 64}. A repeated
  // size replaces the earlier one whole, so "5x5" then "x3" gives {0, 3} and not {5, 3}. Without a
  // size the bound is nullopt, and without --filter the filter is Area.
  const struct {
    std::vector<std::string> arguments;
    std::optional<SizeBound> size;
    ScaleFilter filter;
  } cases[] = {
      {{"a.bmp"}, std::nullopt, ScaleFilter::Area},
      {{"-s", "64x36", "a.bmp"}, SizeBound{64, 36}, ScaleFilter::Area},
      {{"-s64x", "a.bmp"}, SizeBound{64, 0}, ScaleFilter::Area},
      {{"--size", "x64", "a.bmp"}, SizeBound{0, 64}, ScaleFilter::Area},
      {{"--size=128X96", "a.bmp"}, SizeBound{128, 96}, ScaleFilter::Area},
      {{"a.bmp", "--size", "1x", "--filter", "nearest"}, SizeBound{1, 0}, ScaleFilter::Nearest},
      {{"--filter=smooth", "-s", "9x9", "a.bmp"}, SizeBound{9, 9}, ScaleFilter::Smooth},
      {{"--filter", "nearest", "--filter", "area", "-s", "2x2", "a.bmp"},
       SizeBound{2, 2},
       ScaleFilter::Area},
      {{"-s", "5x5", "-s", "x3", "a.bmp"}, SizeBound{0, 3}, ScaleFilter::Area},
      {{"--fil=smooth", "--si", "9x", "a.bmp"}, SizeBound{9, 0}, ScaleFilter::Smooth},
      {{"-s9x", "--filter", "nearest", "a.bmp"}, SizeBound{9, 0}, ScaleFilter::Nearest},
  };
  for (const auto& c : cases) {
    const CommandLine parsed = parseCommandLine(c.arguments);
    // Stops at the first row that does not parse, since its size and filter would say nothing.
    ASSERT_EQ(parsed.action, Action::Convert) << parsed.problem;
    EXPECT_EQ(parsed.options.size, c.size) << testing::PrintToString(c.arguments);
    EXPECT_EQ(parsed.options.filter, c.filter) << testing::PrintToString(c.arguments);
    // Shows that the values were consumed: in "-s 64x36 a.bmp" the size must not end up among the
    // pictures.
    EXPECT_EQ(parsed.options.pictures, std::vector<std::string>{"a.bmp"});
  }
}

TEST(ParseCommandLine, RefusesMalformedSizesAndFilters) {
  // A size needs its x and at least one side, and a side that is written must be above zero:
  // "0x10" fails although 0 marks an open side in SizeBound. Filter names are matched in lower
  // case only, so "AREA" fails, while the X of a size may be a capital, as "128X96" in the test
  // above. There is no short form of --filter, hence the "-f" row.
  const std::vector<std::vector<std::string>> cases = {
      {"-s", "64", "a.bmp"},
      {"-s", "0x10", "a.bmp"},
      {"-s", "x", "a.bmp"},
      {"--size=", "a.bmp"},
      {"--size", "-64x", "a.bmp"},
      {"-s", "64x36px", "a.bmp"},
      {"a.bmp", "-s"},
      {"a.bmp", "--filter"},
      {"--filter", "box", "a.bmp"},
      {"--filter=", "a.bmp"},
      {"--filter", "AREA", "a.bmp"},
      {"-f", "area", "a.bmp"},
      {"--size", "99999999999x1", "a.bmp"},
  };
  for (const auto& arguments : cases) {
    // Only the action is checked, so these rows leave the wording of the messages free.
    EXPECT_EQ(parseCommandLine(arguments).action, Action::UsageError)
        << testing::PrintToString(arguments);
  }
}

// -q/--quiet anywhere among the arguments; "-" only as the one picture and
// without a folder, even after "--".
TEST(ParseCommandLine, QuietAndStandardInput) {
  // After "--" the text "-q" is a picture's name, so that row expects quiet to be false. In the
  // UsageError rows quiet is a filler. Two '-' are refused just like '-' beside a file, whereas a
  // size or a number of jobs may go with it.
  const struct {
    std::vector<std::string> arguments;
    Action action;
    bool quiet;
  } cases[] = {
      {{"a.bmp"}, Action::Convert, false},
      {{"-q", "a.bmp"}, Action::Convert, true},
      {{"a.bmp", "--quiet"}, Action::Convert, true},
      {{"--", "-q"}, Action::Convert, false},
      {{"-q", "-"}, Action::Convert, true},
      {{"-s", "8x8", "-j", "2", "-"}, Action::Convert, false},
      {{"-qq", "a.bmp"}, Action::Convert, true},
      {{"--qui", "a.bmp"}, Action::Convert, true},
      {{"--quiet=yes", "a.bmp"}, Action::UsageError, false},
      {{"-", "a.bmp"}, Action::UsageError, false},
      {{"a.bmp", "--", "-"}, Action::UsageError, false},
      {{"-", "-"}, Action::UsageError, false},
      {{"-o", "out", "-"}, Action::UsageError, false},
      {{"-", "--output-dir=out"}, Action::UsageError, false},
  };
  for (const auto& c : cases) {
    const CommandLine parsed = parseCommandLine(c.arguments);
    EXPECT_EQ(parsed.action, c.action) << testing::PrintToString(c.arguments) << parsed.problem;
    if (c.action != Action::Convert) {
      // A quote mark is enough here: the message must name some argument, whichever it is.
      EXPECT_NE(parsed.problem.find('\''), std::string::npos) << parsed.problem;
      continue;
    }
    EXPECT_EQ(parsed.options.quiet, c.quiet) << testing::PrintToString(c.arguments);
    // Looking at the last picture is enough, because a '-' that is accepted is the only picture.
    EXPECT_EQ(readsStandardInput(parsed.options), parsed.options.pictures.back() == "-")
        << testing::PrintToString(c.arguments);
  }
}

// --preview and --show: flags without a value, which do not go with '-'.
TEST(ParseCommandLine, PreviewAndShow) {
  // The two flags are independent, and one row sets both together with a folder. After "--" the
  // text "--preview" is a picture, so both flags stay false there.
  const struct {
    std::vector<std::string> arguments;
    Action action;
    bool preview;
    bool show;
  } cases[] = {
      {{"a.bmp"}, Action::Convert, false, false},
      {{"--preview", "a.bmp"}, Action::Convert, true, false},
      {{"a.bmp", "--show"}, Action::Convert, false, true},
      {{"--show", "--preview", "-o", "out", "a.cfg"}, Action::Convert, true, true},
      {{"--", "--preview"}, Action::Convert, false, false},
      {{"--preview=yes", "a.bmp"}, Action::UsageError, false, false},
      {{"--preview", "-"}, Action::UsageError, false, false},
      {{"-", "--show"}, Action::UsageError, false, false},
  };
  for (const auto& c : cases) {
    const CommandLine parsed = parseCommandLine(c.arguments);
    EXPECT_EQ(parsed.action, c.action) << testing::PrintToString(c.arguments) << parsed.problem;
    if (c.action != Action::Convert) {
      EXPECT_NE(parsed.problem.find('\''), std::string::npos) << parsed.problem;
      continue;
    }
    EXPECT_EQ(parsed.options.preview, c.preview) << testing::PrintToString(c.arguments);
    EXPECT_EQ(parsed.options.show, c.show) << testing::PrintToString(c.arguments);
  }
  // The loop accepts any quoted argument, so the full line is checked once here, including the
  // reason it gives.
  EXPECT_EQ(parseCommandLine({"--preview", "-"}).problem,
            "option '--preview' does not apply to '-': its script goes to standard output");
}

TEST(Usage, ShowsTheFormAndAnExample) {
  const std::string_view usage = usageText();
  // The first line is compared whole with its line break, so nothing may come before it or be
  // added to its end.
  EXPECT_TRUE(usage.starts_with("Usage: pixelvane [OPTIONS] PICTURE...\n"));
  // Each fragment is searched for on its own, so the order of the options and the breaks between
  // fragments may change, but not the words or spacing within one.
  for (const char* option : {"--output-dir",
                             "--jobs",
                             "--size WxH",
                             "--filter NAME",
                             "nearest (for pixel art)",
                             "area (the",
                             "for drawings and screenshots",
                             "smooth (for",
                             "photos",
                             "-q, --quiet",
                             "standard input",
                             "--help",
                             "--version",
                             "Example:",
                             "a BMP, PNG, JPEG, GIF or WebP file",
                             "its first frame",
                             "--preview",
                             "NAME.preview.png",
                             "--show",
                             "image script"}) {
    EXPECT_NE(usage.find(option), std::string_view::npos) << option;
  }
}

}  // namespace

}  // namespace pixelvane
