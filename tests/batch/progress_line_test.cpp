// The command line's progress line: drawn in place, blanked, redrawn no
// more often than its interval, and cut to the terminal's width.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "batch_progress.h"
#include "screen_model.h"

namespace pixelvane {

namespace {

using Clock = ProgressLine::Clock;

// A line that writes into `bytes` on a terminal of `columns` (0: unknown).
struct Recorded {
  explicit Recorded(std::size_t width, bool shown = true)
      : line(
            shown, [this](std::string_view text) { bytes += text; },
            [this] { return this->columns; }),
        columns(width) {}

  ProgressLine line;
  std::size_t columns;
  std::string bytes;
};

const Clock::time_point kStart = Clock::time_point{} + std::chrono::hours(1);

TEST(ProgressLineText, CountsPicturesAndRoundsThePixelsDown) {
  EXPECT_EQ(progressLineText(3, 40, 37999, 100000),
            "Converting: 3 of 40 pictures done, 37% of the pixels");
  EXPECT_EQ(progressLineText(0, 1, 0, 0), "Converting: 0 of 1 pictures done, 100% of the pixels");
  EXPECT_EQ(progressLineText(1, 1, 7, 5), "Converting: 1 of 1 pictures done, 100% of the pixels");
}

TEST(ProgressLine, RedrawsInPlaceAndBlanksWhatALongerLineLeft) {
  Recorded r(0);
  r.line.draw("Converting: 10 of 10", kStart);
  r.line.draw("Short", kStart + kRedrawInterval);
  EXPECT_EQ(r.bytes, "\rConverting: 10 of 10\rShort               ");
  r.bytes.clear();
  r.line.clear();
  EXPECT_EQ(r.bytes, "\r                    \r");
}

TEST(ProgressLine, ClearsNothingWhenNothingWasDrawn) {
  Recorded r(80);
  r.line.clear();
  r.line.draw("abc", kStart);
  r.line.clear();
  r.line.clear();
  EXPECT_EQ(r.bytes, "\rabc\r   \r");
}

TEST(ProgressLine, IsDueOnlyAfterItsInterval) {
  Recorded r(80);
  EXPECT_TRUE(r.line.due(kStart));  // never drawn
  r.line.draw("x", kStart);
  EXPECT_FALSE(r.line.due(kStart));
  EXPECT_FALSE(r.line.due(kStart + kRedrawInterval - std::chrono::milliseconds(1)));
  EXPECT_TRUE(r.line.due(kStart + kRedrawInterval));
}

TEST(ProgressLine, FirstDueAnIntervalAfterTheStartGiven) {
  ProgressLine line(
      true, [](std::string_view) {}, [] { return std::size_t{80}; }, kStart);
  EXPECT_FALSE(line.due(kStart + kRedrawInterval / 2));
  EXPECT_TRUE(line.due(kStart + kRedrawInterval));
}

TEST(ProgressLine, HiddenIsNeverDue) {
  Recorded r(80, false);
  EXPECT_FALSE(r.line.shown());
  EXPECT_FALSE(r.line.due(kStart));
  EXPECT_FALSE(r.line.due(kStart + std::chrono::hours(1)));
}

// In a 40-column terminal the line keeps to 39 columns, so that it never
// wraps: every drawing lands on the same line, and clearing leaves it blank.
TEST(ProgressLine, IsCutToOneColumnLessThanTheTerminal) {
  Recorded r(40);
  const std::string text = progressLineText(3, 40, 37, 100);
  ASSERT_GT(text.size(), 40U);
  r.line.draw(text, kStart);
  EXPECT_EQ(r.bytes, "\r" + text.substr(0, 39));
  for (std::uint64_t n = 1; n <= 5; ++n) {
    r.line.draw(progressLineText(3, 40, 37 + n, 100),
                kStart + static_cast<int>(n) * kRedrawInterval);
  }
  EXPECT_EQ(screenOf(r.bytes), "Converting: 3 of 40 pictures done, 42% ");
  r.line.clear();
  EXPECT_EQ(screenOf(r.bytes).find_first_not_of(' '), std::string::npos) << r.bytes;
}

// A window made narrower between two drawings: the blanks of the longer
// line before are cut to the new width too.
TEST(ProgressLine, FollowsTheWindowWhenItNarrows) {
  Recorded r(80);
  r.line.draw(std::string(60, 'a'), kStart);
  r.columns = 20;
  r.bytes.clear();
  r.line.draw("bbb", kStart + kRedrawInterval);
  EXPECT_EQ(r.bytes, "\rbbb" + std::string(16, ' '));
  r.bytes.clear();
  r.line.clear();
  EXPECT_EQ(r.bytes, "\r" + std::string(19, ' ') + "\r");
}

TEST(ProgressLine, OneColumnTerminalShowsOnlyTheReturn) {
  Recorded r(1);
  r.line.draw("Converting", kStart);
  EXPECT_EQ(r.bytes, "\r");
  r.line.clear();
  EXPECT_EQ(r.bytes, "\r");
}

}  // namespace

}  // namespace pixelvane
