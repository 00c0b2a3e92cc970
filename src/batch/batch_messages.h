// The lines the command line writes to standard error, each made by
// messageLine (message_line.h).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "failure.h"
#include "message_line.h"

namespace pixelvane {

// "pixelvane: pic.bmp: not converted: <reason>" and a line break.
std::string failureLine(std::string_view name, std::string_view reason);

// "pixelvane: pic.bmp: warning: <warning>" and a line break, for a picture
// converted all the same.
std::string warningLine(std::string_view name, std::string_view warning);

// "pixelvane: pic.bmp: note: <text>" and a line break: advice on a picture
// that was converted.
std::string noteLine(std::string_view name, std::string_view text);

// Why `dir`, given on the command line as `given`, cannot take the scripts;
// nothing when it is a folder.
[[nodiscard]] std::optional<Failure> outputFolderProblem(const std::string& given,
                                                         const std::filesystem::path& dir);

}  // namespace pixelvane
