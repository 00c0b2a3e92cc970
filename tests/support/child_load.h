// A load run in a forked child (POSIX), for what must not touch the test
// runner: a hard limit on the address space, and the growth of the peak
// resident memory over the load alone. Neither means anything under
// AddressSanitizer (address_sanitizer.h), whose tests skip them.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "load_picture.h"

namespace pixelvane {

struct ChildLoad {
  bool ran = false;  // the child loaded the file and said what came of it
  LoadCode code = LoadCode::Complete;
  std::uint8_t detail = 0;  // the reader's own cause, as LoadResult::detail
  std::uint32_t frames = 0;
  std::string reason;
  std::uint64_t peakGrowth = 0;  // the bytes the load added to the peak resident set
  std::string ending;            // how the child ended, for failure messages
};

// Loads `file` from an in-memory stream in a child, under a limit of
// `addressSpace` bytes when one is given.
inline ChildLoad loadInChild(const std::vector<std::uint8_t>& file,
                             std::optional<rlim_t> addressSpace = std::nullopt) {
  const auto peakKiB = [] {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
  };
  const ProgramRun run = runInChild([&](int out) {
    const std::string bytes(file.begin(), file.end());
    std::istringstream in(bytes);
    if (addressSpace) {
      const rlimit limit{*addressSpace, *addressSpace};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) return 3;
    }
    const long before = peakKiB();
    const LoadResult loaded = loadPicture(in);
    const long grown = peakKiB() - before;
    writeAll(out, std::to_string(static_cast<int>(loaded.code)) + " " +
                      std::to_string(int{loaded.detail}) + " " + std::to_string(loaded.frames) +
                      " " + std::to_string(grown) + "\n" + loaded.reason);
    return 0;
  });
  ChildLoad result;
  result.ending = run.ending();
  if (!run.exitedWith(0)) return result;
  std::istringstream said(run.out);
  int code = 0;
  int detail = 0;
  long grown = 0;
  if (!(said >> code >> detail >> result.frames >> grown)) return result;
  said.ignore(1);
  std::getline(said, result.reason);
  result.code = static_cast<LoadCode>(code);
  result.detail = static_cast<std::uint8_t>(detail);
  result.peakGrowth = static_cast<std::uint64_t>(std::max(grown, 0L)) * 1024;
  result.ran = true;
  return result;
}

}  // namespace pixelvane
