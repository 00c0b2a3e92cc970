// Standard output as the command line writes it, checked as the coreutils
// tools check theirs: the first write that fails is reported on standard
// error as "pixelvane: write error: <reason>", and nothing more is written
// to standard output after it. A pipe whose reader has closed it is not
// reported: the run ends quietly, with the status of a failed write. Standard
// error itself is not checked: there is nowhere left to say that it failed.
#pragma once

#include <string_view>

namespace pixelvane {

class CheckedOutput {
 public:
  // Writes the text, unless an earlier write failed.
  void write(std::string_view text);

  // True once a write failed: the run's exit status is then 1.
  bool failed() const { return failed_; }
  // True once the write failed because the reader closed the pipe: nothing
  // the run writes from now on is read.
  bool readerGone() const { return readerGone_; }

 private:
  bool failed_ = false;
  bool readerGone_ = false;
};

}  // namespace pixelvane
