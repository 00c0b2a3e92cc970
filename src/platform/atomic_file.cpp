// What writing a file safely does alike on every system; the system-specific
// halves, with the state each system keeps and the constructor and destructor
// that know it, are in atomic_file_posix.cpp and atomic_file_windows.cpp.
#include "atomic_file.h"

#include <algorithm>
#include <cassert>
#include <string>
#include <system_error>
#include <vector>

#include "file_names.h"

namespace pixelvane {

std::filesystem::path AtomicFile::temporaryNameFor(unsigned long processId, int attempt) const {
  std::filesystem::path name = target_;
  name += ".tmp" + std::to_string(processId) + "-" + std::to_string(attempt);
  return name;
}

namespace {

// insert() and erase() move bytes through a buffer of this size.
constexpr std::size_t kMoveChunk = std::size_t{1} << 20;

}  // namespace

bool AtomicFile::insert(std::uint64_t offset, std::string_view text) {
  const std::uint64_t end = length();
  assert(offset <= end && "bytes are put within what has been written");
  if (failure_) return false;
  // The last bytes move first, so that none is written over before it has
  // been read.
  std::vector<char> chunk(
      static_cast<std::size_t>(std::min<std::uint64_t>(kMoveChunk, end - offset)));
  for (std::uint64_t at = end; at > offset;) {
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), at - offset));
    at -= size;
    if (!readAt(at, chunk.data(), size) || !writeAt(at + text.size(), chunk.data(), size)) {
      return false;
    }
  }
  return writeAt(offset, text.data(), text.size()) && setLength(end + text.size());
}

bool AtomicFile::erase(std::uint64_t offset, std::uint64_t count) {
  const std::uint64_t end = length();
  assert(offset + count <= end && "bytes are taken from what has been written");
  if (failure_) return false;
  // The first bytes move first, for the same reason.
  std::vector<char> chunk(
      static_cast<std::size_t>(std::min<std::uint64_t>(kMoveChunk, end - offset - count)));
  for (std::uint64_t at = offset + count; at < end;) {
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), end - at));
    if (!readAt(at, chunk.data(), size) || !writeAt(at - count, chunk.data(), size)) return false;
    at += size;
  }
  return setLength(end - count);
}

void AtomicFile::fail(const std::string& what, const std::string& why) {
  if (!failure_) failure_ = Failure{why.empty() ? what : what + ": " + why};
}

void AtomicFile::failCreation(FolderFault fault, const std::string& why) {
  if (fault == FolderFault::Other) {
    fail("cannot create its temporary file", why);
    return;
  }
  std::filesystem::path folder = target_.parent_path();
  if (folder.empty()) {
    std::error_code error;
    folder = std::filesystem::current_path(error);
    if (error) folder = ".";
  }
  const std::string named = "the folder \"" + displayName(folder) + '"';
  if (fault == FolderFault::Missing) {
    fail(named + " does not exist", "");
  } else {
    fail(named + " cannot be written to (" + why + ")", "");
  }
}

}  // namespace pixelvane
