/*
 * Converts whole strings with the system's two conversion calls and wraps the same work as
 * read-only stream buffers. Bytes in a code page other than UTF-8 pass through UTF-16 on their way
 * to UTF-8. Both buffers do their work in underflow, which converts the next piece of input into
 * text_ and points the get area at it until it is used up. Each piece is converted on its own, so
 * where the input is cut matters.
 */
#include "windows_text.h"

#include <windows.h>

#include <vector>

namespace pixelvane {

std::string utf8FromUtf16(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // The first call only measures. With an explicit length no terminating null is counted or
  // written, and nulls inside the text are kept.
  const int narrowSize =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(narrowSize > 0 ? narrowSize : 0), '\0');
  if (narrowSize > 0) {
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), narrowSize, nullptr, nullptr);
  }
  return narrow;
}

namespace {

std::wstring utf16From(UINT codePage, std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int wideSize = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(wideSize > 0 ? wideSize : 0), L'\0');
  if (wideSize > 0) MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), wideSize);
  return wide;
}

constexpr std::size_t kChunk = 4096;

class CharactersAsUtf8 final : public std::streambuf {
 public:
  explicit CharactersAsUtf8(CharacterSource source) : source_(std::move(source)) {}

 protected:
  int_type underflow() override {
    // Loops because a read may yield no text, as when its one character is a high surrogate that
    // is held back.
    while (gptr() == egptr()) {
      if (ended_) return traits_type::eof();
      std::wstring characters = std::move(heldBack_);
      heldBack_.clear();
      const std::size_t start = characters.size();
      characters.resize(start + kChunk);
      const std::size_t got = source_(characters.data() + start, kChunk);
      characters.resize(start + got);
      // Set before the surrogate check below, so that a high surrogate left at the very end is
      // converted alone instead of waiting again.
      if (got == 0) ended_ = true;
      if (const std::size_t stop = characters.find(L'\x1a'); stop != std::wstring::npos) {
        characters.resize(stop);
        ended_ = true;
      }
      // A high surrogate waits for its other half, unless nothing follows.
      if (!ended_ && !characters.empty() && characters.back() >= 0xD800 &&
          characters.back() <= 0xDBFF) {
        // U+1F600 is D83D DE00: if a read ends at D83D, the next round puts it at index 0 and
        // reads DE00 in at index 1.
        heldBack_.assign(1, characters.back());
        characters.pop_back();
      }
      text_ = utf8FromUtf16(characters);
      setg(text_.data(), text_.data(), text_.data() + text_.size());
    }
    return traits_type::to_int_type(*gptr());
  }

 private:
  CharacterSource source_;
  std::wstring heldBack_;
  std::string text_;
  bool ended_ = false;
};

class CodePageLinesAsUtf8 final : public std::streambuf {
 public:
  CodePageLinesAsUtf8(std::streambuf& bytes, unsigned codePage)
      : bytes_(bytes), codePage_(codePage) {}

 protected:
  int_type underflow() override {
    while (gptr() == egptr()) {
      if (ended_) return traits_type::eof();
      // One line, its line feed included: a line feed is never part of a
      // character of more than one byte in any code page.
      std::string line;
      for (;;) {
        const int_type next = bytes_.sbumpc();
        if (traits_type::eq_int_type(next, traits_type::eof())) {
          // A last line without a line feed is still converted; an empty one leaves the get area
          // empty, and the next round returns the end.
          ended_ = true;
          break;
        }
        line += traits_type::to_char_type(next);
        if (line.back() == '\n') break;
      }
      text_ = utf8FromCodePage(codePage_, line);
      setg(text_.data(), text_.data(), text_.data() + text_.size());
    }
    return traits_type::to_int_type(*gptr());
  }

 private:
  // Not owned: it must outlive this buffer.
  std::streambuf& bytes_;
  unsigned codePage_;
  std::string text_;
  bool ended_ = false;
};

}  // namespace

std::wstring utf16FromUtf8(std::string_view text) { return utf16From(CP_UTF8, text); }

std::string utf8FromCodePage(unsigned codePage, std::string_view bytes) {
  if (codePage == CP_UTF8) return std::string(bytes);
  return utf8FromUtf16(utf16From(codePage, bytes));
}

std::unique_ptr<std::streambuf> utf8FromCharacters(CharacterSource source) {
  return std::make_unique<CharactersAsUtf8>(std::move(source));
}

std::unique_ptr<std::streambuf> utf8FromCodePageLines(std::streambuf& bytes, unsigned codePage) {
  return std::make_unique<CodePageLinesAsUtf8>(bytes, codePage);
}

}  // namespace pixelvane
