// A script's rows handed over while its parts are counted and parsed: the
// whole load's picture in bands of every size, from scripts of every form
// the writer makes and of hand-made texts; the forecast of the groups'
// length; a value only the second pass refuses, in the first, a middle and
// the last part, and a line the count refuses, with the whole load's words;
// a file that grew as it was read; and the threads the parts are read on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "image_script.h"
#include "row_loading.h"
#include "script_parts.h"
#include "script_reading.h"
#include "script_rows.h"

namespace pixelvane {

namespace {

using namespace script_test;
using script_detail::PartReading;

// A script file open for its rows, its parts cut as `how` says; the file
// may say it is `size` bytes long.
struct OpenedScript {
  OpenedScript(const std::string& text, const PartReading& how, std::uint64_t size = UINT64_MAX,
               std::optional<std::uint64_t> stallAt = std::nullopt)
      : in(text), ranges(text, size == UINT64_MAX ? text.size() : size), source(in, ranges) {
    if (stallAt) ranges.stallFirstWindowOver(*stallAt, std::chrono::milliseconds(100));
    opened = script_detail::readScriptRows(source, {}, how);
  }
  std::istringstream in;
  TextRanges ranges;
  ForwardReader source;
  OpenedRows opened;
};

PartReading partsOf(std::size_t partBytes, std::size_t chunkBytes, unsigned threads) {
  PartReading how;
  how.partBytes = partBytes;
  how.chunkBytes = chunkBytes;
  how.threads = threads;
  return how;
}

// From a cut at nearly every byte to parts of many windows each, one
// thread among them.
const PartReading kCuts[] = {partsOf(1, 64, 4), partsOf(13, 80, 2), partsOf(97, 4096, 3),
                             partsOf(150, 70, 1)};

// The rows of `script` in bands of 1, 3 and more rows than it has, and its
// readWhole(), each from rows opened anew, give the whole load.
void expectTheWholeLoad(const std::string& script) {
  const LoadResult whole = readScriptText(script);
  ASSERT_EQ(whole.code, LoadCode::Complete) << whole.reason;
  for (const PartReading& how : kCuts) {
    const std::string cut = "parts of " + std::to_string(how.partBytes) + " bytes, " +
                            std::to_string(how.threads) + " threads";
    for (const int bandRows : {1, 3, 100000}) {
      OpenedScript file(script, how);
      ASSERT_TRUE(file.opened.rows) << cut;
      load_test::expectSameLoad(
          load_test::decodedInBands(*file.opened.rows, bandRows, PictureFormat::Script), whole,
          cut + ", bands of " + std::to_string(bandRows));
      EXPECT_EQ(file.opened.rows->forecast().has_value(), true) << cut;
    }
    OpenedScript file(script, how);
    ASSERT_TRUE(file.opened.rows) << cut;
    load_test::expectSameLoad(file.opened.rows->readWhole(), whole, cut + ", whole");
  }
}

// Every form the writer makes, with either line break: the whole load's
// rows, and a forecast of exactly the groups the writer would write of
// them, with the alpha switch of the script's alpha line.
TEST(ScriptRows, GiveTheWholeLoadOfEveryFormWritten) {
  for (const Written& c : kWritten) {
    for (const char* lineBreak : {"\n", "\r\n"}) {
      SCOPED_TRACE(std::string(c.name) + (lineBreak[1] == '\0' ? " LF" : " CRLF"));
      const Picture picture =
          noisePicture(c.width, c.height, 5u + static_cast<unsigned>(c.width), c.alpha);
      const std::string script = writtenScript(picture, lineBreak, c.limits);
      expectTheWholeLoad(script);
      OpenedScript file(script, partsOf(13, 64, 3));
      ASSERT_TRUE(file.opened.rows);
      const std::optional<RowsForecast> forecast = file.opened.rows->forecast();
      ASSERT_TRUE(forecast.has_value());
      EXPECT_EQ(forecast->valueTextBytes, scanPicture(picture).groupBytes);
      EXPECT_EQ(forecast->alpha, c.alpha);
      EXPECT_EQ(file.opened.rows->mayHaveAlpha(), c.alpha);
    }
  }
}

// The values of `pixels` pixels, of 1 to 3 digits (leading zeros too), with
// `blank` before each.
std::string values(int pixels, const std::string& blank) {
  std::string text;
  for (int n = 0; n < 4 * pixels; ++n) {
    const int value = (n * 37 + n / 5) % 256;
    text += blank;
    text += n % 11 == 0 ? "00" + std::to_string(value % 10) : std::to_string(value);
  }
  return text;
}

const std::string kHead = "echo \"made\"\nimgwidth = 2\n";
const std::string kAlphaHead = "imgwidth = 2\r\ndrawalpha = 1\r\n";

// Hand-made texts the parts read: tabs and runs of blanks, brackets without
// blanks, no line break at the end, blank lines after; leading zeros
// everywhere, so that the forecast counts more digits than a writer writes.
TEST(ScriptRows, GiveTheWholeLoadOfHandMadeTexts) {
  const std::string texts[] = {
      kHead + "imgdata = [" + values(30, "\t \t  ") + "\t]\n",
      kAlphaHead + "imgdata =(concat[" + values(10, " ") + "](concat[" + values(10, "  ") + "][" +
          values(10, "\t") + "]))",
      kHead + "imgdata = [" + values(40, " ") + "]",
      kAlphaHead + "imgdata = [ " + values(40, " ") + " ]  \r\n\r\n \t\n\n",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 40));
    expectTheWholeLoad(text);
  }
  const std::string zeros = kHead + "imgdata = [" + values(40, " ") + " ]\n";
  OpenedScript file(zeros, partsOf(13, 64, 3));
  ASSERT_TRUE(file.opened.rows);
  const LoadResult whole = readScriptText(zeros);
  EXPECT_GT(file.opened.rows->forecast()->valueTextBytes, scanPicture(whole.picture).groupBytes);
}

// A value that only the parsing of the parts refuses (over 255, or of four
// digits), in the first part, one in the middle or the last: the rows fail
// with the whole load's code, cause and words (its line and byte), and so
// does readWhole() of rows opened anew.
TEST(ScriptRows, AValueTheFirstPassLetsByFailsTheRowsWithTheWholeLoadsWords) {
  for (const char* bad : {" 256", " 0001", " 999"}) {
    // 150 pixels in all, 75 rows, the bad value the first of pixel `before`.
    for (const int before : {0, 75, 149}) {
      const std::string script = kHead + "imgdata = [" + values(before, " ") + bad + " 1 2 3" +
                                 values(149 - before, " ") + " ]\n";
      SCOPED_TRACE(std::string(bad) + " in pixel " + std::to_string(before));
      const LoadResult whole = readScriptText(script);
      ASSERT_EQ(whole.code, LoadCode::Broken);
      ASSERT_FALSE(whole.reason.empty());
      for (const PartReading& how : kCuts) {
        OpenedScript file(script, how);
        ASSERT_TRUE(file.opened.rows) << "the first pass takes the value";
        load_test::expectSameLoad(
            load_test::decodedInBands(*file.opened.rows, 2, PictureFormat::Script), whole,
            "in bands");
        OpenedScript again(script, how);
        ASSERT_TRUE(again.opened.rows);
        load_test::expectSameLoad(again.opened.rows->readWhole(), whole, "whole");
      }
    }
  }
}

// A file that has grown since its parts were counted: after the last rows
// its rows no longer forecast anything, and readWhole() gives the whole
// load of the file as it is now, a refusal for a line after the data or
// the picture for blank lines.
TEST(ScriptRows, AFileThatHasGrownIsReadWholeAfterTheRows) {
  const std::string data = kHead + "imgdata = [" + values(40, " ") + " ]\n";
  for (const std::string& more : {std::string("\necho more"), std::string("\n\n  \n")}) {
    const std::string script = data + more;
    SCOPED_TRACE(more);
    const LoadResult whole = readScriptText(script);
    OpenedScript file(script, partsOf(20, 64, 3), data.size());
    ASSERT_TRUE(file.opened.rows);
    ASSERT_TRUE(file.opened.rows->forecast().has_value());
    const LoadResult rows = load_test::decodedInBands(*file.opened.rows, 3, PictureFormat::Script);
    EXPECT_EQ(rows.code, LoadCode::Complete);
    EXPECT_FALSE(file.opened.rows->forecast().has_value());
    load_test::expectSameLoad(file.opened.rows->readWhole(), whole, "whole");
  }
}

// A count that stalls, as on a thread that has lost its processor, holds
// back the placing of every part after it: another thread counts its part
// again, and the rows are the whole load's. The part's bytes are read three
// times, by both counts and the parsing.
TEST(ScriptRows, ACountThatStallsIsCountedAgain) {
  if (std::thread::hardware_concurrency() < 4) {
    GTEST_SKIP() << "the parts have one thread on a machine of fewer than four processors";
  }
  const Picture picture = noisePicture(60, 60, 3, false);
  const std::string script = writtenScript(picture, "\n", kGameBlockLimits);
  const LoadResult whole = readScriptText(script);
  ASSERT_EQ(whole.code, LoadCode::Complete) << whole.reason;
  OpenedScript file(script, partsOf(2048, 4096, 4), UINT64_MAX, script.size() / 2);
  ASSERT_TRUE(file.opened.rows);
  load_test::expectSameLoad(load_test::decodedInBands(*file.opened.rows, 7, PictureFormat::Script),
                            whole, "in bands");
  EXPECT_EQ(file.ranges.windowsOver(), 3);
}

// A line too short for two parts gives the whole load's result and no rows.
TEST(ScriptRows, ALineTooShortForPartsGivesTheWholeLoad) {
  const std::string shortLine = kHead + "imgdata = [" + values(4, " ") + " ]\n";
  OpenedScript file(shortLine, partsOf(shortLine.size(), 64, 3));
  EXPECT_FALSE(file.opened.rows);
  load_test::expectSameLoad(file.opened.whole, readScriptText(shortLine), "short");
}

// Lines the count refuses, found while the rows before are handed over: a
// stray byte in the first part, one in the middle or the last, values
// outside a block, a line never closed, and a count of no whole rows. The
// rows fail with the whole load's code, cause and words, as does
// readWhole() of rows opened anew; a line the count refuses in its first
// part, where the rows are had, gives no rows at all.
TEST(ScriptRows, ALineTheCountRefusesFailsTheRowsWithTheWholeLoadsWords) {
  const std::string refused[] = {
      kHead + "imgdata = [ 1x" + values(39, " ") + " ]\n",
      kHead + "imgdata = [" + values(20, " ") + " 1x" + values(19, " ") + " ]\n",
      kHead + "imgdata = [" + values(40, " ") + " ] x\n",
      kHead + "imgdata = [" + values(20, " ") + " ]" + values(20, " ") + " ]\n",
      kHead + "imgdata = [" + values(40, " ") + "\n",
      kHead + "imgdata = [" + values(40, " ") + " 7 ]\n",
  };
  for (const std::string& script : refused) {
    SCOPED_TRACE(script.substr(script.size() - 20));
    const LoadResult whole = readScriptText(script);
    ASSERT_NE(whole.code, LoadCode::Complete);
    for (const PartReading& how : kCuts) {
      OpenedScript file(script, how);
      if (!file.opened.rows) {
        load_test::expectSameLoad(file.opened.whole, whole, "refused in the first part");
        continue;
      }
      load_test::expectSameLoad(
          load_test::decodedInBands(*file.opened.rows, 2, PictureFormat::Script), whole,
          "in bands");
      EXPECT_FALSE(file.opened.rows->forecast().has_value());
      OpenedScript again(script, how);
      ASSERT_TRUE(again.opened.rows);
      load_test::expectSameLoad(again.opened.rows->readWhole(), whole, "whole");
    }
  }
}

// The threads for the parts leave a processor each to the writer, the
// rows' reader and the drain where there are more than six, never take
// every processor where there are more than one, and are three at least
// where there are four or more.
TEST(ScriptRows, TheirThreadsLeaveProcessorsToTheWriter) {
  struct Case {
    unsigned processors;
    unsigned threads;
  };
  const Case cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2},   {4, 3},
                        {6, 3}, {7, 4}, {8, 5}, {15, 12}, {64, 61}};
  for (const Case& c : cases) {
    EXPECT_EQ(script_detail::partThreads(c.processors), c.threads) << c.processors << " processors";
  }
}

}  // namespace

}  // namespace pixelvane
