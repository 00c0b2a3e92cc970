// The command line's printer: a line on either stream blanks the progress
// line first, and only then; standard output's first failed write is told
// once and ends its writes.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch_progress.h"
#include "line_printer.h"

namespace pixelvane {

namespace {

using Clock = LinePrinter::Clock;
const Clock::time_point kStart = Clock::time_point{} + std::chrono::hours(1);

// Both streams as one terminal would show their bytes in turn, each write
// marked with its stream ("E:" or "O:"), and standard output failing from
// its `failFrom`th write on, when set.
struct FakeStreams {
  std::vector<std::string> writes;
  std::optional<std::size_t> failFrom;
  Failure failure;
  std::size_t outputWrites = 0;

  LinePrinter printer(bool progressShown, std::size_t columns = 80) {
    return {progressShown,
            [this](StandardStream stream, std::string_view text) -> std::optional<Failure> {
              if (stream == StandardStream::Output && failFrom && outputWrites++ >= *failFrom) {
                return failure;
              }
              writes.push_back((stream == StandardStream::Error ? "E:" : "O:") + std::string(text));
              return std::nullopt;
            },
            [columns] { return columns; }};
  }
};

using Writes = std::vector<std::string>;

// A line on either stream while the progress is drawn blanks it first, once;
// the progress comes back only when the caller draws it again, then with no
// blanks for what the lines before wrote over.
TEST(LinePrinter, BlanksTheProgressBeforeALineOnEitherStream) {
  for (const bool onError : {true, false}) {
    SCOPED_TRACE(onError ? "standard error" : "standard output");
    FakeStreams streams;
    LinePrinter printer = streams.printer(true);
    ASSERT_TRUE(printer.progressDue(kStart));
    printer.drawProgress("Converting: 50%", kStart);
    const auto line = [&](std::string_view text) {
      onError ? printer.error(text) : printer.output(text);
    };
    line("first\n");
    line("second\n");
    EXPECT_FALSE(printer.progressDue(kStart + kRedrawInterval / 2));
    printer.drawProgress("Conv", kStart + kRedrawInterval);
    const std::string tag = onError ? "E:" : "O:";
    EXPECT_EQ(streams.writes, (Writes{"E:\rConverting: 50%", "E:\r               \r",
                                      tag + "first\n", tag + "second\n", "E:\rConv"}));
  }
}

// Without a progress line, or before it is first drawn, the lines are
// written exactly as given, and blanking the progress writes nothing.
TEST(LinePrinter, WritesLinesAsTheyAreWithoutAProgressLine) {
  for (const bool progressShown : {false, true}) {
    SCOPED_TRACE(progressShown ? "progress not yet drawn" : "no progress");
    FakeStreams streams;
    LinePrinter printer = streams.printer(progressShown);
    EXPECT_EQ(printer.progressShown(), progressShown);
    printer.error("pixelvane: a.bmp: warning: cut short\n");
    printer.output("a.bmp -> a.cfg: 1 x 1 pixels, 40 bytes\n");
    printer.errorPieces({"pixelvane: ", "b.bmp", ": not converted: ", "not enough memory", "\n"});
    printer.clearProgress();
    EXPECT_EQ(streams.writes,
              (Writes{"E:pixelvane: a.bmp: warning: cut short\n",
                      "O:a.bmp -> a.cfg: 1 x 1 pixels, 40 bytes\n", "E:pixelvane: ", "E:b.bmp",
                      "E:: not converted: ", "E:not enough memory", "E:\n"}));
    EXPECT_FALSE(printer.outputFailed());
  }
}

TEST(LinePrinter, HiddenProgressIsNeverDue) {
  FakeStreams streams;
  const LinePrinter printer = streams.printer(false);
  EXPECT_FALSE(printer.progressDue(kStart));
  EXPECT_FALSE(printer.progressDue(kStart + std::chrono::hours(1)));
}

// A script's bytes on standard output, which no terminal shows there, leave
// the progress standing; a line after them blanks it.
TEST(LinePrinter, OutputBesideLeavesTheProgressStanding) {
  FakeStreams streams;
  LinePrinter printer = streams.printer(true);
  printer.drawProgress("50%", kStart);
  EXPECT_TRUE(printer.outputBeside("imgwidth = 1\n"));
  EXPECT_TRUE(printer.outputBeside("imgdata = [ 0 0 0 0 ]\n"));
  printer.error("pixelvane: done\n");
  EXPECT_EQ(streams.writes, (Writes{"E:\r50%", "O:imgwidth = 1\n", "O:imgdata = [ 0 0 0 0 ]\n",
                                    "E:\r   \r", "E:pixelvane: done\n"}));
}

// The first failed write to standard output is told on standard error, after
// the progress is blanked, and nothing more goes to standard output; a reader
// that has gone is not told. Standard error keeps taking lines.
TEST(LinePrinter, StopsStandardOutputAtItsFirstFailedWrite) {
  struct Case {
    const char* name;
    bool readerGone;
    Writes expected;
  };
  const Case cases[] = {
      {"full disk",
       false,
       {"O:one\n", "E:\r50%", "E:\r   \r", "E:pixelvane: write error: No space left on device\n",
        "E:pixelvane: still told\n"}},
      {"reader gone", true, {"O:one\n", "E:\r50%", "E:\r   \r", "E:pixelvane: still told\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeStreams streams;
    streams.failFrom = 1;
    streams.failure = {"No space left on device",
                       c.readerGone ? FailureKind::ReaderGone : FailureKind::Other};
    LinePrinter printer = streams.printer(true);
    printer.output("one\n");
    printer.drawProgress("50%", kStart);
    printer.output("two\n");
    EXPECT_TRUE(printer.outputFailed());
    EXPECT_EQ(printer.readerGone(), c.readerGone);
    printer.output("three\n");
    EXPECT_FALSE(printer.outputBeside("four\n"));
    printer.error("pixelvane: still told\n");
    EXPECT_EQ(streams.writes, c.expected);
    EXPECT_EQ(streams.outputWrites, 2U);  // nothing tried after the failure
  }
}

}  // namespace

}  // namespace pixelvane
