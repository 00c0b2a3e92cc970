#include "checked_output.h"

#include <string>

#include "message_line.h"
#include "terminal.h"

namespace pixelvane {

void CheckedOutput::write(std::string_view text) {
  if (failed_) return;
  const auto failure = writeToStream(StandardStream::Output, text);
  if (!failure) return;
  failed_ = true;
  readerGone_ = failure->readerGone;
  // A reader that has gone, as `head` does once it has its lines, is no
  // fault to report: the run only stops.
  if (readerGone_) return;
  writeToStream(StandardStream::Error, messageLine("write error: " + failure->reason));
}

}  // namespace pixelvane
