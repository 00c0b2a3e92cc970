// What writing a file safely does alike on every system; the system-specific
// halves, with the state each system keeps and the constructor and destructor
// that know it, are in atomic_file_posix.cpp and atomic_file_windows.cpp.
#include "atomic_file.h"

#include <algorithm>
#include <cassert>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "file_names.h"
#include "thread_placement.h"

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

std::optional<Failure> AtomicFile::moveLater(std::uint64_t offset, std::uint64_t end,
                                             std::uint64_t by) const {
  std::vector<char> chunk(
      static_cast<std::size_t>(std::min<std::uint64_t>(kMoveChunk, end - offset)));
  for (std::uint64_t at = end; at > offset;) {
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), at - offset));
    at -= size;
    if (std::optional<Failure> failed = readAt(at, chunk.data(), size)) return failed;
    if (std::optional<Failure> failed = writeAt(at + by, chunk.data(), size)) return failed;
  }
  return std::nullopt;
}

std::optional<Failure> AtomicFile::moveEarlier(std::uint64_t offset, std::uint64_t end,
                                               std::uint64_t by) const {
  std::vector<char> chunk(
      static_cast<std::size_t>(std::min<std::uint64_t>(kMoveChunk, end - offset)));
  for (std::uint64_t at = offset; at < end;) {
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), end - at));
    if (std::optional<Failure> failed = readAt(at, chunk.data(), size)) return failed;
    if (std::optional<Failure> failed = writeAt(at - by, chunk.data(), size)) return failed;
    at += size;
  }
  return std::nullopt;
}

void AtomicFile::record(std::optional<Failure> failure) {
  if (failure && !failure_) failure_ = std::move(failure);
}

void AtomicFile::finishMove() {
  if (!mover_.joinable()) return;
  mover_.join();
  record(std::move(moveFailure_));
  moveFailure_.reset();
}

std::optional<Failure> AtomicFile::moveAndPut(std::uint64_t offset, std::uint64_t end,
                                              std::uint64_t by, std::uint64_t at,
                                              std::string_view text) const {
  if (std::optional<Failure> failed = moveLater(offset, end, by)) return failed;
  return writeAt(at, text.data(), text.size());
}

bool AtomicFile::insert(std::span<const Insertion> insertions) {
  finishMove();
  const std::uint64_t end = length();
  std::uint64_t added = 0;
  for (const Insertion& insertion : insertions) {
    assert(insertion.offset <= end && "bytes are put within what has been written");
    added += insertion.text.size();
  }
  if (failure_ || !setLength(end + added)) return false;
  // From the last stretch back: each moves by the texts before its start,
  // into room that the stretches after it have left or that lies past the
  // end, and its text goes just before it.
  std::uint64_t stretchEnd = end;
  for (auto at = insertions.rbegin(); at != insertions.rend() && !failure_; ++at) {
    added -= at->text.size();
    record(
        moveAndPut(at->offset, stretchEnd, added + at->text.size(), at->offset + added, at->text));
    stretchEnd = at->offset;
  }
  return !failure_;
}

bool AtomicFile::insertAside(std::uint64_t offset, std::string_view text) {
  finishMove();
  const std::uint64_t end = length();
  assert(offset <= end && "bytes are put within what has been written");
  if (failure_ || !setLength(end + text.size())) return false;
  try {
    // Beside the writer, not taking turns with it on its processor.
    mover_ = startHelper<std::thread>(
        {-1, helper_slot::kBesideWriter}, [this, offset, end, put = std::string(text)] {
          moveFailure_ = moveAndPut(offset, end, put.size(), offset, put);
        });
    return true;
  } catch (const std::system_error&) {
    // No thread: the bytes are moved here.
  } catch (const std::bad_alloc&) {
    // No memory for the text's copy: the same.
  }
  record(moveAndPut(offset, end, text.size(), offset, text));
  return !failure_;
}

bool AtomicFile::erase(std::span<const Erasure> erasures) {
  finishMove();
  const std::uint64_t end = length();
  if (failure_) return false;
  // From the first stretch on: the bytes after each move earlier by all
  // that was taken out up to them, into room already left.
  std::uint64_t taken = 0;
  for (std::size_t at = 0; at < erasures.size() && !failure_; ++at) {
    const std::uint64_t from = erasures[at].offset + erasures[at].count;
    const std::uint64_t to = at + 1 < erasures.size() ? erasures[at + 1].offset : end;
    assert(from <= to && to <= end && "stretches apart, within what has been written");
    taken += erasures[at].count;
    record(moveEarlier(from, to, taken));
  }
  return !failure_ && setLength(end - taken);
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
