// The lines the command line writes to standard error. Each begins with the
// program's name, as image tools print theirs, so that they can be told
// apart from other programs' lines in a pipeline or a log.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pixelvane {

inline constexpr std::string_view kMessagePrefix = "pixelvane: ";

// "pixelvane: <text>" and a line break.
std::string messageLine(std::string_view text);

// "pixelvane: pic.bmp: not converted: <reason>" and a line break.
std::string failureLine(std::string_view name, std::string_view reason);

// "pixelvane: pic.bmp: warning: <warning>" and a line break, for a picture
// converted all the same.
std::string warningLine(std::string_view name, std::string_view warning);

// Text as one line, without a final line break.
std::string oneLine(std::string text);

// Why `dir`, given on the command line as `given`, cannot take the scripts;
// empty when it is a folder.
std::string outputFolderProblem(const std::string& given, const std::filesystem::path& dir);

}  // namespace pixelvane
