// A script in a file has its data line read in parts on several threads:
// every script gives the same result as the reader in order, byte for byte,
// with parts and windows made small enough that the cuts fall everywhere:
// in blocks, between blocks, in the brackets' blanks and in the line break.
// Valid scripts go the parts' way; a faulty one gets the very words of the
// reader in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "script_detail.h"
#include "script_parts.h"
#include "script_reading.h"

namespace pixelvane {

namespace {

using namespace script_test;
using script_detail::PartReading;
using script_detail::ScriptCause;
using script_detail::scriptCodeOf;

LoadResult readInParts(const std::string& text, PartReading& how, const LoadOptions& options = {},
                       std::uint64_t size = UINT64_MAX) {
  std::istringstream in(text);
  const TextRanges ranges(text, size == UINT64_MAX ? text.size() : size);
  ForwardReader source(in, ranges);
  return script_detail::readImageScript(source, options, how);
}

struct Cuts {
  std::size_t partBytes;
  std::size_t chunkBytes;
  unsigned threads;
};

// From a cut at nearly every byte to parts of many windows each.
const Cuts kCuts[] = {{1, 64, 4},  {5, 64, 3},    {13, 80, 2},
                      {40, 64, 4}, {97, 4096, 3}, {150, 70, 2}};

bool samePixels(const Picture& a, const Picture& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int y = 0; y < a.height(); ++y) {
    const auto left = std::as_bytes(a.row(y));
    const auto right = std::as_bytes(b.row(y));
    if (!std::equal(left.begin(), left.end(), right.begin(), right.end())) return false;
  }
  return true;
}

// Reads `text` in order and in parts with every cut: the same result, and
// the parts' way taken with every cut when `inParts`, with none otherwise.
void expectBothWaysAlike(const std::string& text, bool inParts, const LoadOptions& options = {}) {
  const LoadResult inOrder = readScriptText(text, options);
  for (const Cuts& cuts : kCuts) {
    PartReading how;
    how.partBytes = cuts.partBytes;
    how.chunkBytes = cuts.chunkBytes;
    how.threads = cuts.threads;
    const LoadResult parts = readInParts(text, how, options);
    const std::string at = "parts of " + std::to_string(cuts.partBytes) + " bytes, windows of " +
                           std::to_string(cuts.chunkBytes) + ", " + std::to_string(cuts.threads) +
                           " threads";
    EXPECT_EQ(scriptCodeOf(parts), scriptCodeOf(inOrder)) << at;
    EXPECT_EQ(parts.reason, inOrder.reason) << at;
    EXPECT_TRUE(samePixels(parts.picture, inOrder.picture)) << at;
    EXPECT_EQ(how.used, inParts) << at;
  }
}

class WrittenScriptInParts : public ::testing::TestWithParam<std::tuple<Written, const char*>> {};

TEST_P(WrittenScriptInParts, ReadsAsInOrder) {
  const auto& [c, lineBreak] = GetParam();
  const Picture picture =
      noisePicture(c.width, c.height, 3u + static_cast<unsigned>(c.height), c.alpha);
  const std::string script = writtenScript(picture, lineBreak, c.limits);
  expectBothWaysAlike(script, true);
  // And the picture is the one written, the parts' way too.
  PartReading how;
  how.partBytes = 16;
  how.chunkBytes = 64;
  how.threads = 4;
  const LoadResult parts = readInParts(script, how);
  ASSERT_EQ(parts.code, LoadCode::Complete) << parts.reason;
  EXPECT_TRUE(samePixels(parts.picture, picture));
}

INSTANTIATE_TEST_SUITE_P(Forms, WrittenScriptInParts,
                         ::testing::Combine(::testing::ValuesIn(kWritten),
                                            ::testing::Values("\n", "\r\n")),
                         [](const auto& param) {
                           return std::string(std::get<0>(param.param).name) +
                                  (std::string(std::get<1>(param.param)) == "\n" ? "_LF" : "_CRLF");
                         });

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

struct Text {
  const char* name;
  std::string script;
  bool inParts;  // false where the parts leave the script to the reader in order
};

const std::string kHead = "echo \"made\"\nimgwidth = 2\n";
const std::string kAlphaHead = "imgwidth = 2\r\ndrawalpha = 1\r\n";

const Text kTexts[] = {
    {"TabsAndRuns", kHead + "imgdata = [" + values(30, "\t \t  ") + "\t]\n", true},
    {"NoBlanksAtTheBrackets",
     kAlphaHead + "imgdata =(concat[" + values(10, " ") + "](concat[" + values(10, "  ") + "][" +
         values(10, "\t") + "]))",
     true},
    {"NoLineBreakAtTheEnd", kHead + "imgdata = [" + values(40, " ") + "]", true},
    {"BlankLinesAfter", kAlphaHead + "imgdata = [ " + values(40, " ") + " ]  \r\n\r\n \t\n\n",
     true},
    {"ValueOver255", kHead + "imgdata = [" + values(20, " ") + " 256" + values(19, " ") + " ]",
     false},
    {"FourDigits", kHead + "imgdata = [" + values(20, " ") + " 0001" + values(19, " ") + " ]",
     false},
    {"NotANumber", kHead + "imgdata = [" + values(20, " ") + " 1x" + values(19, " ") + " ]\n",
     false},
    {"ANulInTheValues",
     kHead + "imgdata = [" + values(20, " ") + std::string(" 1\0 2", 5) + values(19, " ") + " ]",
     false},
    {"ABracketInTheBlock", kHead + "imgdata = [" + values(20, " ") + " [" + values(20, " ") + " ]",
     false},
    {"ValuesBetweenBlocks",
     kHead + "imgdata = (concat [" + values(20, " ") + " ]" + values(2, " ") + " [" +
         values(20, " ") + " ])",
     false},
    {"TwoBlocksWithoutAConcat",
     kHead + "imgdata = [" + values(20, " ") + " ] [" + values(20, " ") + " ]", false},
    {"ConcatMisspelt", kHead + "imgdata = (concot [" + values(20, " ") + " ])", false},
    {"LineBreakInTheBlock", kHead + "imgdata = [" + values(20, " ") + "\n" + values(20, " ") + " ]",
     false},
    {"CutInTheBlock", kHead + "imgdata = [" + values(40, " "), false},
    {"ConcatNotClosed", kHead + "imgdata = (concat [" + values(40, " ") + " ]\n", false},
    {"LineAfterTheData", kHead + "imgdata = [" + values(40, " ") + " ]\r\n\r\necho done", false},
    {"TextAfterTheBracket", kHead + "imgdata = [" + values(40, " ") + " ] ]", false},
    {"CountNotWholeRows", kHead + "imgdata = [" + values(40, " ") + " 1 2 3 4 ]", false},
    {"NoBlankInAWindow",
     kHead + "imgdata = [" + values(20, " ") + " " + std::string(300, '1') + values(20, " ") + " ]",
     false},
};

class TextInParts : public ::testing::TestWithParam<Text> {};

TEST_P(TextInParts, ReadsAsInOrder) { expectBothWaysAlike(GetParam().script, GetParam().inParts); }

INSTANTIATE_TEST_SUITE_P(Texts, TextInParts, ::testing::ValuesIn(kTexts),
                         [](const auto& param) { return std::string(param.param.name); });

// The concats' own limits: 26 items in a concat and 9 levels of nesting are
// refused, 25 items and 8 levels are read in parts.
TEST(ScriptInParts, KeepsTheConcatsLimits) {
  const auto concat = [](int items) {
    std::string line = kHead + "imgdata = (concat";
    for (int n = 0; n < items; ++n) line += " [" + values(2, " ") + " ]";
    return line + ")\n";
  };
  const auto nested = [](int levels) {
    std::string line = kHead + "imgdata =";
    for (int n = 0; n < levels; ++n) line += " (concat";
    line += " [" + values(30, " ") + " ]";
    return line + std::string(static_cast<std::size_t>(levels), ')');
  };
  expectBothWaysAlike(concat(25), true);
  expectBothWaysAlike(concat(26), false);
  expectBothWaysAlike(nested(8), true);
  expectBothWaysAlike(nested(9), false);
}

// More pixels than the load's limit, and the limit met exactly.
TEST(ScriptInParts, KeepsTheLoadsLimit) {
  const std::string script = kHead + "imgdata = [" + values(40, " ") + " ]\n";
  LoadOptions options;
  options.maxPixels = 39;
  expectBothWaysAlike(script, false, options);
  options.maxPixels = 40;
  expectBothWaysAlike(script, true, options);
}

// A file that has more bytes than its size said when it was opened (it has
// grown since) is read in order, which reads all there is.
TEST(ScriptInParts, AFileThatHasGrownIsReadInOrder) {
  const std::string script = kHead + "imgdata = [" + values(40, " ") + " ]\n\necho more";
  PartReading how;
  how.partBytes = 20;
  how.chunkBytes = 64;
  how.threads = 3;
  const LoadResult parts = readInParts(script, how, {}, script.size() - 10);
  const LoadResult inOrder = readScriptText(script);
  EXPECT_FALSE(how.used);
  EXPECT_EQ(scriptCodeOf(parts), ScriptCause::UnknownLine);
  EXPECT_EQ(parts.reason, inOrder.reason);
}

// A line shorter than two parts, and a stream, are read in order.
TEST(ScriptInParts, AShortLineAndAStreamAreReadInOrder) {
  const std::string script = kHead + "imgdata = [" + values(40, " ") + " ]\n";
  PartReading how;
  how.partBytes = script.size();
  how.threads = 4;
  EXPECT_EQ(readInParts(script, how).code, LoadCode::Complete);
  EXPECT_FALSE(how.used);
  std::istringstream in(script);
  ForwardReader stream(in);
  PartReading streamed;
  streamed.partBytes = 1;
  EXPECT_EQ(script_detail::readImageScript(stream, {}, streamed).code, LoadCode::Complete);
  EXPECT_FALSE(streamed.used);
}

}  // namespace

}  // namespace pixelvane
