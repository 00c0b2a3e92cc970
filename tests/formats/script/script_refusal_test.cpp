// Every kind of broken script the reader refuses, with its result, its exact
// line naming the place, and no picture: a script loads whole or not at all.
#include <gtest/gtest.h>

#include <string>

#include "script_detail.h"
#include "script_reading.h"

namespace pixelvane {

namespace {

using namespace script_test;
using script_detail::ScriptCause;
using script_detail::ScriptCode;
using script_detail::scriptCodeOf;

// One row of the table: a script with a single fault in view and everything the load must report
// for it. Each row becomes its own test through the fixture below, so a new kind of refusal needs
// only a new row.
struct Refusal {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  // A std::string and not a C string, because one script holds a NUL byte in its data, and a C
  // string would end there.
  std::string script;
  // Takes a ScriptCause or a plain LoadCode such as TooLarge, so it is compared with what
  // scriptCodeOf gives and not with the result's own code.
  ScriptCode code;
  // The whole line with "Script error: " in front and a line break behind; the load's reason holds
  // neither, and the test adds both before comparing.
  std::string line;
};

// Put before a script, this moves every later line down by one, which shows that the reported line
// number counts the echo line. It must stay above kRefusals, whose initialisation uses it.
const std::string kEcho = "echo \"made\"\n";

// A data line of 30 pixels, 240 bytes, before `fault`: far enough in for the
// reader's path that takes 64 bytes at a time.
std::string deepIn(const std::string& fault) {
  // With a width of 1 every four values make a row, so only a count that is no multiple of four
  // gives a broken row.
  std::string line = "imgwidth = 1\nimgdata = [ ";
  // A pixel takes 13 bytes, which does not divide 64, so values start at changing places within
  // the 64-byte steps and some lie across two of them.
  for (int n = 0; n < 30; ++n) line += " 10 200 3 255";
  // `fault` must bring its own leading blank, or it would join the 255 before it. The blanks keep
  // the script going for more than 64 bytes after the fault. The last three values count too: " 7
  // 8" gives 120 + 2 + 3 = 125 values, while " 256 1 2" gives 126 and must still be reported as a
  // bad value, not a bad count.
  return line + fault + std::string(200, ' ') + " 1 2 3 ]";
}

// Lines and bytes count from 1, and the byte starts again on each line. A bad value is placed at
// its first character: in "imgdata = [  1 2 256 4 ]" the 256 starts at byte 18. A cut is placed
// just past the end: 20 bytes of data line give byte 21. Faults of a line as a whole, such as a
// wrong count or a bad width, are placed at byte 1.
const Refusal kRefusals[] = {
    {"ValueOver255", kEcho + "imgwidth = 1\nimgdata = [  1 2 256 4 ]", ScriptCause::BadValue,
     "Script error: line 3, byte 18: \"256\" is over 255\n"},
    {"FourDigits", "imgwidth = 1\nimgdata = [  1 2 3 1000 ]", ScriptCause::BadValue,
     "Script error: line 2, byte 20: \"1000\" is over 255\n"},
    {"NotANumber", "imgwidth = 1\nimgdata = [  1 2 x3 4 ]", ScriptCause::BadValue,
     "Script error: line 2, byte 18: \"x3\" is not a number\n"},
    {"DigitsAndLetters", "imgwidth = 1\r\nimgdata = [  1 2 3a 4 ]", ScriptCause::BadValue,
     "Script error: line 2, byte 18: \"3a\" is not a number\n"},
    {"Negative", "imgwidth = 1\nimgdata = [  1 -2 3 4 ]", ScriptCause::BadValue,
     "Script error: line 2, byte 16: \"-2\" is not a number\n"},
    {"CountNotWholeRows", "imgwidth = 2\nimgdata = [  1 2 3 4 5 6 7 8 9 10 11 12 ]",
     ScriptCause::BadCount,
     "Script error: line 2, byte 1: the data line holds 12 values, not a whole number of rows "
     "of 4 x 2\n"},
    {"NoValues", "imgwidth = 2\nimgdata = [ ]", ScriptCause::BadCount,
     "Script error: line 2, byte 1: the data line holds no values\n"},
    {"NoWidthLine", kEcho + "imgdata = [  1 2 3 4 ]", ScriptCause::NoWidth,
     "Script error: line 2, byte 1: no imgwidth line before this one\n"},
    {"EndsAfterTheEcho", kEcho, ScriptCause::NoWidth,
     "Script error: line 2, byte 1: the script ends before its width line\n"},
    {"WidthZero", "imgwidth = 0\nimgdata = [  1 2 3 4 ]", ScriptCause::NoWidth,
     "Script error: line 1, byte 1: a width of 0 pixels\n"},
    {"WidthNoNumber", kEcho + "imgwidth = many\nimgdata = [  1 2 3 4 ]", ScriptCause::NoWidth,
     "Script error: line 2, byte 1: imgwidth is not set to a number of pixels\n"},
    {"WidthWithoutValue", "imgwidth\nimgdata = [  1 2 3 4 ]", ScriptCause::NoWidth,
     "Script error: line 1, byte 1: imgwidth is not set to a number of pixels\n"},
    {"WidthOverTheLimit", "imgwidth = 99999999999999999999999\nimgdata = [ ]", LoadCode::TooLarge,
     "Script error: line 1, byte 1: a width of 99999999999999999999 pixels is larger than the "
     "limit of 268435456 pixels\n"},
    {"CutInsideTheBlock", "imgwidth = 1\nimgdata = [  1 2 3 4", ScriptCause::Cut,
     "Script error: line 2, byte 21: the script ends before the data line's closing bracket\n"},
    {"CutInsideAConcat", "imgwidth = 1\nimgdata = (concat [ 1 2 3 4 ]", ScriptCause::Cut,
     "Script error: line 2, byte 30: the script ends before the data line's closing bracket\n"},
    {"LineBreakInsideTheBlock", "imgwidth = 1\nimgdata = [  1 2\n 3 4 ]", ScriptCause::Cut,
     "Script error: line 2, byte 17: the data line breaks before its closing bracket\n"},
    {"NoDataLine", "imgwidth = 1\ndrawalpha = 1\n", ScriptCause::Cut,
     "Script error: line 3, byte 1: the script ends before its data line\n"},
    {"UnknownLineFirst", "imgwidth = 1\nimgheight = 1\nimgdata = [  1 2 3 4 ]",
     ScriptCause::UnknownLine,
     "Script error: line 2, byte 1: a line an image script does not have, \"imgheight\"\n"},
    {"WidthTwice", "imgwidth = 1\nimgwidth = 1\nimgdata = [  1 2 3 4 ]", ScriptCause::UnknownLine,
     "Script error: line 2, byte 1: this line is out of its place\n"},
    {"AlphaOtherThanOne", "imgwidth = 1\ndrawalpha = 0\nimgdata = [  1 2 3 4 ]",
     ScriptCause::UnknownLine,
     "Script error: line 2, byte 1: an alpha line other than \"drawalpha = 1\"\n"},
    {"LineAfterTheData", "imgwidth = 1\nimgdata = [  1 2 3 4 ]\r\n\necho done",
     ScriptCause::UnknownLine,
     "Script error: line 4, byte 1: a line after the data line, \"echo\"\n"},
    {"TextAfterTheData", "imgwidth = 1\nimgdata = [  1 2 3 4 ] x", ScriptCause::BadDataLine,
     "Script error: line 2, byte 24: \"x\" after the data line's end\n"},
    {"NoBracket", "imgwidth = 1\nimgdata = 1 2 3 4", ScriptCause::BadDataLine,
     "Script error: line 2, byte 11: \"1\" where a bracket belongs\n"},
    {"NoEquals", "imgwidth = 1\nimgdata [ 1 2 3 4 ]", ScriptCause::BadDataLine,
     "Script error: line 2, byte 9: no '=' after imgdata\n"},
    {"TwoPlainBlocks", "imgwidth = 1\nimgdata = [ 1 2 3 4 ] [ 1 2 3 4 ]", ScriptCause::BadDataLine,
     "Script error: line 2, byte 23: \"[\" after the data line's end\n"},
    {"BlockInsideABlock", "imgwidth = 1\nimgdata = [ 1 [ 2 3 4 ] ]", ScriptCause::BadDataLine,
     "Script error: line 2, byte 15: a '[' out of its place\n"},
    {"OtherCommand", "imgwidth = 1\nimgdata = (concatword [ 1 2 3 4 ])", ScriptCause::BadDataLine,
     "Script error: line 2, byte 11: \"(concatword\" where \"(concat\" or a bracket belongs\n"},
    {"EmptyConcat", "imgwidth = 1\nimgdata = (concat )", ScriptCause::BadDataLine,
     "Script error: line 2, byte 19: a ')' out of its place\n"},
    {"ParenthesisInsideABlock", "imgwidth = 1\nimgdata = (concat [ 1 2 3 4 )",
     ScriptCause::BadValue, "Script error: line 2, byte 29: \")\" is not a number\n"},
    {"MoreThan25Items",
     "imgwidth = 1\nimgdata = (concat" +
         [] {
           std::string blocks;
           // One block more than a concat may hold. "imgdata = (concat" is 17 bytes and each block
           // 12, so 25 blocks end at byte 317, a blank follows, and the refused bracket is byte
           // 319.
           for (int n = 0; n < 26; ++n) blocks += " [ 1 2 3 4 ]";
           return blocks;
         }() +
         ")",
     ScriptCause::BadDataLine, "Script error: line 2, byte 319: a '[' out of its place\n"},
    // "imgdata = [ " is 12 bytes, each pixel 13: the fault's first byte is
    // byte 12 + 390 + 2.
    {"Over255DeepIn", deepIn(" 256 1 2"), ScriptCause::BadValue,
     "Script error: line 2, byte 404: \"256\" is over 255\n"},
    {"FourDigitsDeepIn", deepIn(" 1 2 0255"), ScriptCause::BadValue,
     "Script error: line 2, byte 408: \"0255\" has more than three digits\n"},
    {"LetterDeepIn", deepIn(" 7 8 9a"), ScriptCause::BadValue,
     "Script error: line 2, byte 408: \"9a\" is not a number\n"},
    {"CountDeepIn", deepIn(" 7 8"), ScriptCause::BadCount,
     "Script error: line 2, byte 1: the data line holds 125 values, not a whole number of rows "
     "of 4 x 1\n"},
    {"NulInTheData", std::string("imgwidth = 1\nimgdata = [ 1 2 3 \0 4 ]", 34),
     ScriptCause::BadValue, "Script error: line 2, byte 19: \"?\" is not a number\n"},
};

// Holds no state; it only carries the table's row to the test.
class ScriptRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(ScriptRefusal, GivesItsResultAndItsLine) {
  const Refusal& r = GetParam();
  // The result may not depend on how the text reaches the reader, so each row is read both ways
  // against the same expectations.
  for (const bool piped : {false, true}) {
    const LoadResult read = readScriptText(r.script, {}, piped);
    EXPECT_EQ(scriptCodeOf(read), r.code);
    EXPECT_EQ(read.format, PictureFormat::Script);
    // The line as the dialogue shows it: the format's name and the reason.
    EXPECT_EQ("Script error: " + read.reason + "\n", r.line);
    // A refused load leaves a picture of 1 x 1. Both sides need checking: many scripts here are 1
    // pixel wide, and for those only the height would betray rows left behind, such as the 30 good
    // ones before a deep fault.
    EXPECT_EQ(read.picture.width(), 1);
    EXPECT_EQ(read.picture.height(), 1);
  }
}

// Names each test after its row instead of its index, so a failure points at the row and stays the
// same when rows are added.
INSTANTIATE_TEST_SUITE_P(Table, ScriptRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& param) { return std::string(param.param.name); });

// The pixel limit counts the values as they come: the picture's memory never
// grows past it, however long the data line.
TEST(ScriptLimits, MorePixelsThanTheLimitAreRefused) {
  std::string script = "imgwidth = 4\nimgdata = [ ";
  // Twenty pixels, five whole rows of 4, so the script has no fault of its own and only the limit
  // can refuse it.
  for (int n = 0; n < 4 * 5; ++n) script += " 1 2 3 4";
  script += " ]";
  LoadOptions options;
  // Four whole rows fit. The refusal comes at the first value of pixel 17: 12 bytes up to the
  // first pixel, 16 pixels of 8 bytes, then a blank, which makes byte 142.
  options.maxPixels = 16;
  const LoadResult refused = readScriptText(script, options);
  EXPECT_EQ(refused.code, LoadCode::TooLarge);
  EXPECT_EQ("Script error: " + refused.reason + "\n",
            "Script error: line 2, byte 142: more pixels than the limit of 16 pixels\n");
  // A limit met exactly is allowed; only a pixel beyond it is refused.
  options.maxPixels = 20;
  EXPECT_EQ(readScriptText(script, options).code, LoadCode::Complete);
  // Less than a single row of 4 pixels, so not even the first row fits.
  options.maxPixels = 3;
  EXPECT_EQ(readScriptText(script, options).code, LoadCode::TooLarge);
}

TEST(ScriptLimits, NoTextWithoutDiagnosis) {
  LoadOptions options;
  // Turning the diagnosis off drops the words but not the cause, so callers can still tell
  // refusals apart by code. The same width of 0 gives a full line in the table above, where the
  // default options are used.
  options.diagnose = false;
  const LoadResult read = readScriptText("imgwidth = 0\n", options);
  EXPECT_EQ(scriptCodeOf(read), ScriptCause::NoWidth);
  EXPECT_EQ(read.reason, "");
}

}  // namespace

}  // namespace pixelvane
