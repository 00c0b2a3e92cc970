// Why a step did not do its work: the one carrier of a failure, from the
// platform's calls up to the lines that tell the user. A function that can
// fail returns std::optional<Failure>, nothing when all went well, or holds
// one in its result where the result carries more.
#pragma once

#include <string>

namespace pixelvane {

// What a caller does differently for a failure; Other for all the rest.
enum class FailureKind {
  Other,
  // Nothing is there under the name, or its folder is missing: the command
  // line offers pictures of a similar name.
  NotFound,
  // A pipe whose reader has closed: nothing written to it later is read, and
  // the run stops without a line.
  ReaderGone,
  // Told to the user already, where it happened (standard output's printer
  // tells its own failed write): the caller adds no line, and the reason is
  // empty.
  AlreadyTold,
};

struct Failure {
  // In words, the system's own where it gave any: "No space left on device",
  // "cannot create its temporary file: Permission denied".
  std::string reason;
  FailureKind kind = FailureKind::Other;
};

}  // namespace pixelvane
