// The conversions between Windows' encodings that typed names go through.
#include "windows_text.h"

#include <gtest/gtest.h>

#include <istream>
#include <sstream>
#include <string>
#include <vector>

namespace pixelvane {

namespace {

// Each pair is checked in both directions, so `utf8` must be the exact encoding of `utf16`; `name`
// only labels a failure.
struct TextCase {
  const char* name;
  std::wstring utf16;
  std::string utf8;
};

// For example, U+00FC has the bits 00011 111100, which give the bytes 0xC3 (110 00011) and 0xBC
// (10 111100).
const std::vector<TextCase> kTexts = {
    {"Ascii", L"pic.bmp", "pic.bmp"},
    {"Latin", L"bild-\u00fc", "bild-\xC3\xBC"},
    {"Cyrillic", L"\u041f\u0440\u0438", "\xD0\x9F\xD1\x80\xD0\xB8"},
    {"Cjk", L"\u65e5\u672c", "\xE6\x97\xA5\xE6\x9C\xAC"},
    {"SurrogatePair", L"\U0001F600.png", "\xF0\x9F\x98\x80.png"},
};

TEST(WindowsText, Utf16AndUtf8RoundTrip) {
  for (const TextCase& c : kTexts) {
    EXPECT_EQ(utf8FromUtf16(c.utf16), c.utf8) << c.name;
    EXPECT_EQ(utf16FromUtf8(c.utf8), c.utf16) << c.name;
  }
}

TEST(WindowsText, AnUnpairedSurrogateBecomesTheReplacementCharacter) {
  // 0xD800 needs a low surrogate after it and gets "b", so U+FFFD (EF BF BD) stands in its place.
  // The expected literal is split because "\xBDb" would be read as one hex escape.
  EXPECT_EQ(utf8FromUtf16(std::wstring(L"a") + wchar_t(0xD800) + L"b"),
            "a\xEF\xBF\xBD"
            "b");
}

TEST(WindowsText, CodePageBytesBecomeUtf8) {
  struct Case {
    unsigned codePage;
    std::string bytes;
    std::string utf8;
  };
  // Several rows reach the same text from different bytes: 0x81 in 437 and 0xFC in 1252 are both
  // U+00FC. 65001 is UTF-8 itself, so its bytes come out unchanged.
  const std::vector<Case> cases = {
      {437, "bild-\x81", "bild-\xC3\xBC"},
      {1252, "bild-\xFC", "bild-\xC3\xBC"},
      {1251, "\xCF\xF0\xE8", "\xD0\x9F\xD1\x80\xD0\xB8"},
      {932, "\x93\xFA\x96\x7B", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {65001, "\xE6\x97\xA5", "\xE6\x97\xA5"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(utf8FromCodePage(c.codePage, c.bytes), c.utf8) << c.codePage;
}

// Splits at line feeds only, so a carriage return stays at the end of its line, and a last line
// without a line feed still counts.
std::vector<std::string> linesOf(std::streambuf& text) {
  std::istream in(&text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Shift-JIS lines, the last without a line feed: every character whole.
TEST(WindowsText, PipedBytesAreConvertedLineByLine) {
  std::istringstream bytes("\x93\xFA\r\n\x96\x7B.bmp\nart");
  const auto text = utf8FromCodePageLines(*bytes.rdbuf(), 932);
  EXPECT_EQ(linesOf(*text),
            (std::vector<std::string>{"\xE6\x97\xA5\r", "\xE6\x9C\xAC.bmp", "art"}));
}

// A console's characters as ReadConsoleW gives them, in pieces that cut a
// surrogate pair in two; Ctrl+Z ends the input where it stands.
TEST(WindowsText, ConsoleCharactersBecomeUtf8Lines) {
  const std::vector<std::wstring> reads = {L"\u65e5\u672c\r\n\xD83D", L"\xDE00.png\r\n",
                                           L"last\r\nno\x1a more\r\n", L"never read\r\n"};
  std::size_t next = 0;
  // Hands out one piece per call and returns its length in characters; 0 means there is no more
  // input.
  const auto text = utf8FromCharacters([&](wchar_t* buffer, std::size_t capacity) {
    if (next == reads.size()) return std::size_t{0};
    const std::wstring& piece = reads[next++];
    EXPECT_LE(piece.size(), capacity);
    piece.copy(buffer, piece.size());
    return piece.size();
  });
  EXPECT_EQ(linesOf(*text), (std::vector<std::string>{"\xE6\x97\xA5\xE6\x9C\xAC\r",
                                                      "\xF0\x9F\x98\x80.png\r", "last\r", "no"}));
  // The third piece holds the Ctrl+Z, so the fourth must not be asked for.
  EXPECT_EQ(next, 3u);
}

}  // namespace

}  // namespace pixelvane
