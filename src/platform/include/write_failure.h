// Why a write did not take all of its bytes, wherever they were going: a
// script file, a pipe, a terminal. The one carrier of a failed write, from
// the platform's calls up to the lines that tell the user.
#pragma once

#include <string>

namespace pixelvane {

struct WriteFailure {
  // In words, the system's own where it gave any: "No space left on device",
  // "cannot create its temporary file: Permission denied".
  std::string reason;
  // A pipe whose reader has closed: nothing written to it later is read.
  bool readerGone = false;
};

}  // namespace pixelvane
