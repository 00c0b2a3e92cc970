// Scripts the writer makes, read back: the same pixels, and the same script
// again when the picture read is written once more, in every form of the
// data line and with either line break.
#include <gtest/gtest.h>

#include <string>

#include "script_detail.h"
#include "script_reading.h"

namespace pixelvane {

namespace {

using namespace script_test;

struct Case {
  const char* name;
  int width;
  int height;
  bool alpha;
  BlockLimits limits;
};

// Small block limits give the concat and the nested forms with small pictures.
const Case kCases[] = {
    {"OnePixel", 1, 1, false, kGameBlockLimits},
    {"PlainWithAlpha", 7, 5, true, kGameBlockLimits},
    {"PlainWithoutAlpha", 13, 3, false, kGameBlockLimits},
    {"OneColumn", 1, 40, true, kGameBlockLimits},
    {"Concat", 9, 8, true, BlockLimits{200, 100}},
    {"ConcatOfFullBlocks", 16, 4, false, BlockLimits{18, 18}},
    {"NestedOnce", 30, 10, true, BlockLimits{300, 60}},
    {"NestedTwice", 40, 40, true, BlockLimits{300, 40}},
};

class ScriptRoundTrip : public ::testing::TestWithParam<std::tuple<Case, const char*, bool>> {};

TEST_P(ScriptRoundTrip, GivesThePixelsAndTheSameScript) {
  const auto& [c, lineBreak, piped] = GetParam();
  const Picture picture =
      noisePicture(c.width, c.height, 7u + static_cast<unsigned>(c.width), c.alpha);
  const std::string script = writtenScript(picture, lineBreak, c.limits);
  const LoadResult read = readScriptText(script, {}, piped);
  ASSERT_EQ(read.code, LoadCode::Complete) << read.reason;
  EXPECT_EQ(read.reason, "");
  expectSamePixels(read.picture, picture);
  EXPECT_EQ(writtenScript(read.picture, lineBreak, c.limits), script);
}

INSTANTIATE_TEST_SUITE_P(Forms, ScriptRoundTrip,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values("\n", "\r\n"), ::testing::Bool()),
                         [](const auto& param) {
                           return std::string(std::get<0>(param.param).name) +
                                  (std::string(std::get<1>(param.param)) == "\n" ? "_LF"
                                                                                 : "_CRLF") +
                                  (std::get<2>(param.param) ? "_Piped" : "");
                         });

// The forms above, checked to be what they are named for.
TEST(ScriptRoundTripForms, TheSmallLimitsGiveConcatsAndNestedConcats) {
  const auto dataLine = [](const Case& c) {
    const std::string script =
        writtenScript(noisePicture(c.width, c.height, 1, c.alpha), "\n", c.limits);
    return script.substr(script.find("imgdata"), 40);
  };
  EXPECT_EQ(dataLine(kCases[1]).rfind("imgdata = [ ", 0), 0u);
  EXPECT_EQ(dataLine(kCases[4]).rfind("imgdata = (concat [ ", 0), 0u);
  EXPECT_EQ(dataLine(kCases[6]).rfind("imgdata = (concat (concat [ ", 0), 0u);
  EXPECT_EQ(dataLine(kCases[7]).rfind("imgdata = (concat (concat (concat [ ", 0), 0u);
}

// With the game's own limits: a picture whose data line passes 16 MiB takes
// the concat form, one of 4096 x 4096 noise more than 25 blocks and so the
// nested form.
TEST(ScriptRoundTripGameLimits, ConcatAbove16MiB) {
  const Picture picture = noisePicture(1500, 1000, 3, true);
  const std::string script = writtenScript(picture);
  ASSERT_GT(script.size(), std::size_t{16} << 20);
  ASSERT_NE(script.find("imgdata = (concat [ "), std::string::npos);
  const LoadResult read = readScriptText(script);
  ASSERT_EQ(read.code, LoadCode::Complete) << read.reason;
  EXPECT_EQ(writtenScript(read.picture), script);
}

TEST(ScriptRoundTripGameLimits, NestedConcatsOf4096Squared) {
  const Picture picture = noisePicture(4096, 4096, 5, true);
  const std::string script = writtenScript(picture, "\r\n");
  ASSERT_NE(script.find("imgdata = (concat (concat [ "), std::string::npos);
  const LoadResult read = readScriptText(script);
  ASSERT_EQ(read.code, LoadCode::Complete) << read.reason;
  EXPECT_TRUE(writtenScript(read.picture, "\r\n") == script);
}

// Without the alpha line the game draws no alpha, so a script that has
// alpha values but no such line gives a picture without them.
TEST(ScriptReading, AlphaValuesWithoutTheAlphaLineAreDropped) {
  const LoadResult read = readScriptText("imgwidth = 2\nimgdata = [  1 2 3 4 5 6 7 8 ]");
  ASSERT_EQ(read.code, LoadCode::Complete) << read.reason;
  EXPECT_EQ(pixelOf(read.picture, 0, 0), (Pixel{1, 2, 3, 0}));
  EXPECT_EQ(pixelOf(read.picture, 1, 0), (Pixel{5, 6, 7, 0}));
}

// Scripts of the same values in other spacings, with or without the echo
// line: any run of blanks between the parts, LF or CR LF, trailing line
// breaks.
TEST(ScriptReading, AcceptsOtherBlanksAndLineBreaks) {
  const char* const scripts[] = {
      "imgwidth = 1\ndrawalpha = 1\nimgdata = [  9 8 7 6 0 255 10 100 ]",
      "echo hello\r\nimgwidth=1\r\ndrawalpha=1\r\nimgdata=[9 8 7 6 0 255 10 100]\r\n",
      "echo \"x\"\nimgwidth \t=\t 1 \ndrawalpha = 1\t\nimgdata =   [\t9\t8  7   6 0 255 10 "
      "100\t]\n\n",
      "imgwidth = 1\ndrawalpha = 1\nimgdata = (concat [ 9 8 7 6 ] [ 0 255 10 100 ])",
      "imgwidth = 1\ndrawalpha = 1\nimgdata = (concat (concat [ 9 8 7 6 ])(concat [ 0 255 10 100 "
      "]))",
      "imgwidth = 1\ndrawalpha = 1\nimgdata = (concat [ 9 8 7 ] [ 6 0 ] [ ] [ 255 10 100 ])",
  };
  for (const char* script : scripts) {
    const LoadResult read = readScriptText(script);
    ASSERT_EQ(read.code, LoadCode::Complete) << script << "\n" << read.reason;
    ASSERT_EQ(read.picture.width(), 1) << script;
    ASSERT_EQ(read.picture.height(), 2) << script;
    EXPECT_EQ(pixelOf(read.picture, 0, 0), (Pixel{9, 8, 7, 6})) << script;
    EXPECT_EQ(pixelOf(read.picture, 0, 1), (Pixel{0, 255, 10, 100})) << script;
  }
}

// Values that fall across the reader's window of one megabyte, and a
// picture whose memory must grow many times.
TEST(ScriptReading, ValuesAcrossTheWindowAndGrowingMemory) {
  for (std::size_t pad = 0; pad < 8; ++pad) {
    std::string script =
        "imgwidth = 3\ndrawalpha = 1\nimgdata = [" + std::string((1 << 20) - 30 + pad, ' ');
    for (int n = 0; n < 3 * 70000; ++n) script += " 123 45 6 255";
    script += " ]";
    const LoadResult read = readScriptText(script);
    ASSERT_EQ(read.code, LoadCode::Complete) << read.reason;
    ASSERT_EQ(read.picture.height(), 70000);
    EXPECT_EQ(pixelOf(read.picture, 2, 69999), (Pixel{123, 45, 6, 255}));
    EXPECT_EQ(pixelOf(read.picture, 0, 0), (Pixel{123, 45, 6, 255}));
  }
}

// The blanks between imgdata and its '=' wherever the line falls in the
// reader's window, which starts at 16 KiB and grows: echo lines that put
// the blanks across the window's end, and runs of blanks longer than the
// window at its largest.
TEST(ScriptReading, BlanksBeforeTheDataLinesSignReachAcrossTheWindow) {
  for (const bool piped : {false, true}) {
    for (std::size_t echo = 16'280; echo < 16'400; echo += 3) {
      for (const std::size_t blanks : {std::size_t{1}, std::size_t{58}, std::size_t{200}}) {
        const std::string script = "echo " + std::string(echo - 6, 'x') +
                                   "\nimgwidth = 1\nimgdata" + std::string(blanks, ' ') +
                                   "= [ 1 2 3 4 ]\n";
        const LoadResult read = readScriptText(script, {}, piped);
        ASSERT_EQ(read.code, LoadCode::Complete)
            << "echo of " << echo << " bytes, " << blanks << " blanks: " << read.reason;
        EXPECT_EQ(pixelOf(read.picture, 0, 0), (Pixel{1, 2, 3, 0}));
      }
    }
  }
  const std::string longRun = "imgwidth = 1\nimgdata" + std::string(3 << 20, ' ') +
                              "\t=" + std::string(3 << 20, '\t') + "[ 1 2 3 4 ]";
  const LoadResult read = readScriptText(longRun);
  ASSERT_EQ(read.code, LoadCode::Complete) << read.reason;
  EXPECT_EQ(pixelOf(read.picture, 0, 0), (Pixel{1, 2, 3, 0}));
  // Past the blanks, the place of a missing '=' is still counted from the
  // line's first byte.
  const LoadResult missing =
      readScriptText("echo " + std::string(16'370, 'x') + "\nimgwidth = 1\nimgdata" +
                     std::string(100, ' ') + "[ 1 2 3 4 ]");
  EXPECT_EQ(script_detail::scriptCodeOf(missing), script_detail::ScriptCause::BadDataLine);
  EXPECT_EQ(missing.reason, "line 3, byte 108: no '=' after imgdata");
}

TEST(ScriptSignature, TellsScriptsByTheirStart) {
  const auto starts = [](std::string_view text) {
    return startsImageScript({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  };
  EXPECT_TRUE(starts("echo \"^f1This"));
  EXPECT_TRUE(starts("echo\tx"));
  EXPECT_TRUE(starts("echo\nimgwidth"));
  EXPECT_TRUE(starts("echo\r\nimgwidth"));
  EXPECT_TRUE(starts("imgwidth "));
  EXPECT_TRUE(starts("imgwidth="));
  EXPECT_FALSE(starts("echoes "));
  EXPECT_FALSE(starts("imgwidths"));
  EXPECT_FALSE(starts("imgwidth"));
  EXPECT_FALSE(starts("BM"));
  EXPECT_FALSE(starts(" imgwidth = 1"));
  EXPECT_FALSE(starts("echo\rimgwidth"));
}

// A bare echo line, as the reader takes it, is a script at the front door
// too, with either line break.
TEST(ScriptSignature, TheFrontDoorKnowsABareEchoLine) {
  for (const std::string script : {"echo\nimgwidth = 1\nimgdata = [ 1 2 3 4 ]\n",
                                   "echo\r\nimgwidth = 1\r\nimgdata = [ 1 2 3 4 ]\r\n"}) {
    const LoadResult read = load_test::loadBytes({script.begin(), script.end()});
    ASSERT_EQ(read.code, LoadCode::Complete) << read.reason;
    EXPECT_EQ(read.format, PictureFormat::Script);
    EXPECT_EQ(pixelOf(read.picture, 0, 0), (Pixel{1, 2, 3, 0}));
  }
}

}  // namespace

}  // namespace pixelvane
