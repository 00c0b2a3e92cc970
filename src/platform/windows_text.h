// Text between the encodings Windows uses: UTF-16 for its wide calls, UTF-8
// inside the program, code pages for bytes from pipes and files.
#pragma once

#include <functional>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

namespace pixelvane {

// Unpaired surrogates and bytes that encode nothing become U+FFFD.
std::string utf8FromUtf16(std::wstring_view text);
std::wstring utf16FromUtf8(std::string_view text);
// Bytes in `codePage` (CP_ACP, 437, 1251, 932, ...) as UTF-8.
std::string utf8FromCodePage(unsigned codePage, std::string_view bytes);

// Reads characters into `buffer`, at most `capacity`; 0 at the end.
using CharacterSource = std::function<std::size_t(wchar_t* buffer, std::size_t capacity)>;

// A stream buffer of UTF-8 over a source of UTF-16 characters, such as a
// console: a surrogate pair split between two reads is kept whole, and a
// Ctrl+Z (U+001A) ends the text at its place.
std::unique_ptr<std::streambuf> utf8FromCharacters(CharacterSource source);

// A stream buffer of UTF-8 over `bytes` in `codePage`, converted a line at a
// time, so that no character of a double-byte code page is cut in two.
std::unique_ptr<std::streambuf> utf8FromCodePageLines(std::streambuf& bytes, unsigned codePage);

}  // namespace pixelvane
