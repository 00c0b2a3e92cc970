// Running a piece of a test in a forked child (POSIX): for limits (address
// space, file size), dropped privileges and signals that must not touch the
// test runner itself. The child has the same deadline as a program run.
#pragma once

#include <functional>
#include <string>

#include "program_run.h"

namespace pixelvane {

// Runs `body` in a forked child with the write end of a pipe; the child ends
// with the status `body` returns, and `out` holds what it wrote to the pipe.
// Only async-signal-safe work is certain to be sound after fork in a
// threaded process; the test runner has one thread.
ProgramRun runInChild(const std::function<int(int outFd)>& body);

// Writes all of `text`, or as much as the descriptor takes.
void writeAll(int fd, const std::string& text);

}  // namespace pixelvane
