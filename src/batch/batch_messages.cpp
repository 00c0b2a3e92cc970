/*
 * Builds the lines for pictures that fail, draw a warning or get a note, all through messageLine()
 * for one prefix and line break, and checks the output folder.
 */
#include "batch_messages.h"

#include <system_error>

namespace pixelvane {

namespace fs = std::filesystem;

std::string messageLine(std::string_view text) {
  std::string line(kMessagePrefix);
  line.append(text).push_back('\n');
  return line;
}

std::string failureLine(std::string_view name, std::string_view reason) {
  return messageLine(std::string(name) + ": not converted: " + std::string(reason));
}

std::string warningLine(std::string_view name, std::string_view warning) {
  return messageLine(std::string(name) + ": warning: " + std::string(warning));
}

std::string noteLine(std::string_view name, std::string_view text) {
  return messageLine(std::string(name) + ": note: " + std::string(text));
}

std::optional<Failure> outputFolderProblem(const std::string& given, const fs::path& dir) {
  std::error_code error;
  // The overload with `error` reports a failure through it instead of throwing.
  const fs::file_status status = fs::status(dir, error);
  if (fs::is_directory(status)) return std::nullopt;
  // Tested before `error`, which a missing folder may set as well: the other order would give the
  // system's words instead of this plain message.
  if (status.type() == fs::file_type::not_found) {
    return Failure{"the output folder '" + given + "' does not exist"};
  }
  if (error) return Failure{"the output folder '" + given + "' cannot be used: " + error.message()};
  return Failure{"the output folder '" + given + "' is not a folder"};
}

}  // namespace pixelvane
