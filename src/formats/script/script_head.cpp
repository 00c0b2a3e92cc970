// The lines before the data line: an optional echo line, the width line and
// an optional alpha line, then the start of the data line.
#include <charconv>
#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "script_detail.h"

namespace pixelvane::script_detail {

namespace {

// More than any line before the data line needs to be told apart.
constexpr std::size_t kLookAhead = 64;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view skipBlanks(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && isBlank(text[n])) ++n;
  return text.substr(n);
}

// Whether `text` starts with the name `name` followed by a blank, '=', a
// line break or its end.
bool startsWithName(std::string_view text, std::string_view name) {
  if (!text.starts_with(name)) return false;
  if (text.size() == name.size()) return true;
  const char next = text[name.size()];
  return isBlank(next) || next == '=' || next == '\r' || next == '\n';
}

// The value of "name = value" after the name; empty when there is no '='.
std::optional<std::string_view> assignedValue(std::string_view line, std::string_view name) {
  std::string_view rest = skipBlanks(line.substr(name.size()));
  if (rest.empty() || rest.front() != '=') return std::nullopt;
  rest = skipBlanks(rest.substr(1));
  while (!rest.empty() && isBlank(rest.back())) rest.remove_suffix(1);
  return rest;
}

class HeadReader {
 public:
  HeadReader(ScriptText& text, ScriptHead& head, ScriptFacts& facts)
      : text_(text), head_(head), facts_(facts) {}

  ScriptCode read() {
    text_.fillTo(kLookAhead);
    if (startsWithName(front(), "echo")) {
      if (!skipLine()) return fail(ScriptCause::UnknownLine, "the echo line is too long");
    }
    if (!startsWithName(front(), "imgwidth")) return missingWidth();
    if (const ScriptCode code = readWidth(); code != LoadCode::Complete) return code;
    if (startsWithName(front(), "drawalpha")) {
      const std::optional<std::string_view> line = takeLine();
      if (!line || assignedValue(*line, "drawalpha") != "1") {
        return fail(ScriptCause::UnknownLine, "an alpha line other than \"drawalpha = 1\"");
      }
      head_.drawAlpha = true;
      ++line_;
    }
    return readDataLineStart();
  }

 private:
  // The start of the next line, as much of it as the look-ahead holds.
  std::string_view front() {
    text_.fillTo(kLookAhead);
    return {text_.begin(), text_.available()};
  }

  ScriptCode fail(ScriptCode code, std::string detail, std::uint64_t byte = 1) {
    facts_.result = code;
    facts_.line = line_;
    facts_.byte = byte;
    facts_.detail = std::move(detail);
    return code;
  }

  // Passes over the line at the front and its line break.
  bool skipLine() {
    for (;;) {
      const char* end = text_.end();
      for (const char* at = text_.begin(); at != end; ++at) {
        if (*at == '\n') {
          text_.take(at + 1);
          ++line_;
          return true;
        }
      }
      if (text_.ended()) {
        text_.take(end);
        ++line_;
        return true;
      }
      // The echo text may be long; only what is not taken stays in the window.
      text_.take(end);
      text_.fill();
    }
  }

  // The line at the front, without its line break (LF or CR LF), taken; none
  // when it does not fit the window.
  std::optional<std::string_view> takeLine() {
    for (;;) {
      const std::string_view rest(text_.begin(), text_.available());
      const std::size_t lineBreak = rest.find('\n');
      if (lineBreak != std::string_view::npos || text_.ended()) {
        std::string_view line = rest.substr(0, lineBreak);
        text_.take(text_.begin() +
                   (lineBreak == std::string_view::npos ? rest.size() : lineBreak + 1));
        if (lineBreak != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        lineText_ = std::string(line);
        return std::string_view(lineText_);
      }
      if (!text_.fill()) return std::nullopt;
    }
  }

  ScriptCode missingWidth() {
    const std::string_view start = front();
    if (start.empty()) return fail(ScriptCause::NoWidth, "the script ends before its width line");
    if (startsWithName(start, "drawalpha") || startsWithName(start, "imgdata")) {
      return fail(ScriptCause::NoWidth, "no imgwidth line before this one");
    }
    return fail(ScriptCause::UnknownLine,
                "a line an image script does not have, " + quotedToken(text_.begin(), text_.end()));
  }

  ScriptCode readWidth() {
    const std::optional<std::string_view> text = takeLine();
    const std::optional<std::string_view> value =
        text ? assignedValue(*text, "imgwidth") : std::nullopt;
    const bool digits = value && !value->empty() &&
                        value->find_first_not_of("0123456789") == std::string_view::npos;
    if (!digits) return fail(ScriptCause::NoWidth, "imgwidth is not set to a number of pixels");
    std::uint64_t width = 0;
    const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), width);
    if (error == std::errc() && width == 0) {
      return fail(ScriptCause::NoWidth, "a width of 0 pixels");
    }
    if (error != std::errc() || width > INT_MAX || width > facts_.maxPixels) {
      return fail(LoadCode::TooLarge, "a width of " + std::string(value->substr(0, 20)) +
                                          " pixels is larger than the limit of " +
                                          std::to_string(facts_.maxPixels) + " pixels");
    }
    ++line_;
    head_.width = static_cast<int>(width);
    return LoadCode::Complete;
  }

  // "imgdata", blanks, "=", blanks: the data line up to its first bracket.
  ScriptCode readDataLineStart() {
    const std::string_view start = front();
    if (start.empty()) return fail(ScriptCause::Cut, "the script ends before its data line");
    if (!startsWithName(start, "imgdata")) {
      if (startsWithName(start, "imgwidth") || startsWithName(start, "drawalpha") ||
          startsWithName(start, "echo")) {
        return fail(ScriptCause::UnknownLine, "this line is out of its place");
      }
      return fail(ScriptCause::UnknownLine, "a line an image script does not have, " +
                                                quotedToken(text_.begin(), text_.end()));
    }
    const std::uint64_t lineOffset = text_.offsetOf(text_.begin());
    text_.take(text_.begin() + 7);
    takeBlanks();
    if (text_.available() == 0 || *text_.begin() != '=') {
      return fail(ScriptCause::BadDataLine, "no '=' after imgdata",
                  text_.offsetOf(text_.begin()) - lineOffset + 1);
    }
    text_.take(text_.begin() + 1);
    takeBlanks();
    head_.dataLine = line_;
    head_.dataLineOffset = lineOffset;
    return LoadCode::Complete;
  }

  // Takes the blanks at the front, reading on while the window ends in them:
  // a run of any length may stand around the data line's '='.
  void takeBlanks() {
    for (;;) {
      const char* at = text_.begin();
      while (at != text_.end() && isBlank(*at)) ++at;
      text_.take(at);
      if (at != text_.end() || !text_.fill()) return;
    }
  }

  ScriptText& text_;
  ScriptHead& head_;
  ScriptFacts& facts_;
  std::uint64_t line_ = 1;  // the line at the front
  std::string lineText_;
};

}  // namespace

ScriptCode readScriptHead(ScriptText& text, ScriptHead& head, ScriptFacts& facts) {
  return HeadReader(text, head, facts).read();
}

}  // namespace pixelvane::script_detail
