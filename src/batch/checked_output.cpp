#include "checked_output.h"

#include <string>

#include "message_line.h"
#include "terminal.h"

namespace pixelvane {

void CheckedOutput::write(std::string_view text) {
  if (failed_) return;
  const auto failure = writeToStream(StandardStream::output, text);
  if (!failure) return;
  failed_ = true;
  readerGone_ = failure->readerGone;
  writeToStream(StandardStream::error, messageLine("write error: " + failure->reason));
}

}  // namespace pixelvane
