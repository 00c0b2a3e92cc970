#include "command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace pixelvane {

namespace {

using Action = CommandLine::Action;

struct ParseCase {
  const char* name;
  std::vector<std::string> arguments;
  Action action;
  std::vector<std::string> pictures;
  std::string outputDir;
  unsigned jobs;
  friend std::ostream& operator<<(std::ostream& out, const ParseCase& c) { return out << c.name; }
};

class ParseCommandLine : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLine, FindsTheActionPicturesAndOptions) {
  const ParseCase& c = GetParam();
  const CommandLine parsed = parseCommandLine(c.arguments);
  EXPECT_EQ(parsed.action, c.action) << parsed.problem;
  if (c.action != Action::convert) return;
  EXPECT_EQ(parsed.options.pictures, c.pictures);
  EXPECT_EQ(parsed.options.outputDir, c.outputDir);
  EXPECT_EQ(parsed.options.jobs, c.jobs);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, ParseCommandLine,
    testing::Values(
        ParseCase{"PicturesAsGiven",
                  {"maps/pic.bmp", "PIC.BMP", "art"},
                  Action::convert,
                  {"maps/pic.bmp", "PIC.BMP", "art"},
                  "",
                  0},
        ParseCase{
            "OutputDirSeparate", {"-o", "out", "a.bmp"}, Action::convert, {"a.bmp"}, "out", 0},
        ParseCase{"OutputDirLong",
                  {"a.bmp", "--output-dir", "my out"},
                  Action::convert,
                  {"a.bmp"},
                  "my out",
                  0},
        ParseCase{"OutputDirJoined",
                  {"-oout", "--output-dir=x", "a.bmp"},
                  Action::convert,
                  {"a.bmp"},
                  "x",
                  0},
        ParseCase{"JobsForms", {"-j", "3", "a.bmp"}, Action::convert, {"a.bmp"}, "", 3},
        ParseCase{"JobsJoined", {"-j12", "a.bmp"}, Action::convert, {"a.bmp"}, "", 12},
        ParseCase{"JobsLongEquals", {"--jobs=256", "a.bmp"}, Action::convert, {"a.bmp"}, "", 256},
        ParseCase{"JobsLong", {"--jobs", "1", "a.bmp"}, Action::convert, {"a.bmp"}, "", 1},
        ParseCase{"DashDashEndsOptions",
                  {"--", "-j", "--help", "a.bmp"},
                  Action::convert,
                  {"-j", "--help", "a.bmp"},
                  "",
                  0},
        ParseCase{"LoneDashIsAPicture", {"-"}, Action::convert, {"-"}, "", 0},
        ParseCase{"ShortHelp", {"a.bmp", "-h"}, Action::help, {}, "", 0},
        ParseCase{"LongHelp", {"--help"}, Action::help, {}, "", 0},
        ParseCase{"Version", {"--version", "a.bmp"}, Action::version, {}, "", 0},
        ParseCase{"NoPicture", {"-j", "2"}, Action::usageError, {}, "", 0},
        ParseCase{"OnlyDashDash", {"--"}, Action::usageError, {}, "", 0},
        ParseCase{"UnknownShort", {"-x", "a.bmp"}, Action::usageError, {}, "", 0},
        ParseCase{"UnknownLong", {"--jobz=2", "a.bmp"}, Action::usageError, {}, "", 0},
        ParseCase{"ShortVersionIsUnknown", {"-v", "a.bmp"}, Action::usageError, {}, "", 0},
        ParseCase{"JobsZero", {"-j", "0", "a.bmp"}, Action::usageError, {}, "", 0},
        ParseCase{"JobsNegative", {"-j", "-2", "a.bmp"}, Action::usageError, {}, "", 0},
        ParseCase{"JobsNotANumber", {"-j", "many", "a.bmp"}, Action::usageError, {}, "", 0},
        ParseCase{"JobsTrailing", {"-j", "4x", "a.bmp"}, Action::usageError, {}, "", 0},
        ParseCase{"JobsSigned", {"-j", "+4", "a.bmp"}, Action::usageError, {}, "", 0},
        ParseCase{"JobsTooMany", {"-j", "257", "a.bmp"}, Action::usageError, {}, "", 0},
        ParseCase{
            "JobsHuge", {"-j", "99999999999999999999", "a.bmp"}, Action::usageError, {}, "", 0},
        ParseCase{"JobsMissingValue", {"a.bmp", "-j"}, Action::usageError, {}, "", 0},
        ParseCase{"OutputMissingValue", {"a.bmp", "--output-dir"}, Action::usageError, {}, "", 0},
        ParseCase{"OutputEmptyValue", {"--output-dir=", "a.bmp"}, Action::usageError, {}, "", 0}),
    [](const testing::TestParamInfo<ParseCase>& param) { return std::string(param.param.name); });

// A usage error says what was wrong, naming the argument.
struct ProblemCase {
  std::vector<std::string> arguments;
  const char* mentioned;
  // The case's name in the test list: what the problem must mention, so that
  // the name is the same in every build.
  friend void PrintTo(const ProblemCase& c, std::ostream* os) { *os << c.mentioned; }
};

class UsageProblem : public testing::TestWithParam<ProblemCase> {};

TEST_P(UsageProblem, NamesTheArgument) {
  const CommandLine parsed = parseCommandLine(GetParam().arguments);
  ASSERT_EQ(parsed.action, Action::usageError);
  EXPECT_NE(parsed.problem.find(GetParam().mentioned), std::string::npos) << parsed.problem;
}

INSTANTIATE_TEST_SUITE_P(Arguments, UsageProblem,
                         testing::Values(ProblemCase{{"--colour", "a.bmp"}, "'--colour'"},
                                         ProblemCase{{"-j", "lots", "a.bmp"}, "'lots'"},
                                         ProblemCase{{"a.bmp", "-o"}, "'-o'"},
                                         ProblemCase{{}, "no picture"}));

TEST(Usage, ShowsTheFormAndAnExample) {
  const std::string_view usage = usageText();
  EXPECT_TRUE(usage.starts_with("Usage: pixelvane [OPTIONS] PICTURE...\n"));
  for (const char* option : {"--output-dir", "--jobs", "--help", "--version", "Example:"}) {
    EXPECT_NE(usage.find(option), std::string_view::npos) << option;
  }
}

}  // namespace

}  // namespace pixelvane
