// A file that appears under its name only once it is complete.
//
// The content goes to a temporary file in the target's folder; commit()
// moves it over the target in one step. Until then an existing file of that
// name is untouched, and a failure, a destructor that runs before commit()
// or an interrupt removes the temporary file. A symbolic link in the
// target's place is followed: the file it names is replaced, in its own
// folder, and the link stays a link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "failure.h"

namespace pixelvane {

class AtomicFile {
 public:
  explicit AtomicFile(std::filesystem::path target);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file. Returns why not, or nothing when it was
  // created. It is not when the folder does not exist or
  // cannot be written, or when the file in the target's place is one this
  // user may not write (POSIX: the system's access check, which lets root
  // write it; Windows: the read-only attribute).
  [[nodiscard]] std::optional<Failure> create();
  // Appends bytes; false once any write has failed.
  [[nodiscard]] bool write(const char* data, std::size_t size);
  // Texts put at offsets within the length written so far, each moving
  // the bytes from its offset on later by its length, in one move of the
  // bytes between them; write() appends after them. For a writer that
  // learns late that its opening needs more. False once any write has
  // failed.
  struct Insertion {
    std::uint64_t offset;  // in the file as it is, in rising order
    std::string_view text;
  };
  [[nodiscard]] bool insert(std::span<const Insertion> insertions);
  // One text put so, with the bytes moved on a thread of its own while
  // write() goes on appending after them: a long move costs the writer
  // nothing. Where no thread is to be had, they are moved here. The file is
  // whole once the move has ended: commit() and the next insert() or
  // erase() wait for it.
  [[nodiscard]] bool insertAside(std::uint64_t offset, std::string_view text);
  // Stretches taken out at offsets, the bytes after each moving earlier,
  // in one move of the bytes between them, and the file getting shorter;
  // write() appends after them. False once any write has failed.
  struct Erasure {
    std::uint64_t offset;  // in the file as it is, in rising order, apart
    std::uint64_t count;
  };
  [[nodiscard]] bool erase(std::span<const Erasure> erasures);
  // Flushes the temporary file to the disk, closes it and moves it over the
  // target, which keeps the permission bits of the file it replaces, and its
  // owner and group as far as this process may set them (POSIX).
  // Returns the first failure of any step of the file's life, with the
  // temporary file removed, or nothing when the file is in place.
  [[nodiscard]] std::optional<Failure> commit();

  // The first failure of the file's life so far, in words (the system's own
  // where it gave any); nothing while nothing has failed. A folder that is missing or
  // refuses new files is named: 'the folder "art" does not exist', 'the
  // folder "art" cannot be written to (Permission denied)'; the working
  // folder by its absolute path.
  const std::optional<Failure>& failure() const { return failure_; }

 private:
  // How many names create() tries before it gives up.
  static constexpr int kAttemptsAtAName = 100;

  // The name of the temporary file a process tries at its given attempt:
  // the target's name with the process and the attempt after it.
  std::filesystem::path temporaryNameFor(unsigned long processId, int attempt) const;
  void discard();
  // Records the first failure: `what` went wrong, for the system's reason `why`.
  void fail(const std::string& what, const std::string& why);
  // What the system said of the target's folder when no temporary file
  // could be created there.
  enum class FolderFault { Other, Missing, NotWritable };
  // Records that failure in words about the folder where it is the folder's.
  void failCreation(FolderFault fault, const std::string& why);

  // The bytes written so far; each system keeps count.
  std::uint64_t length() const;
  // The positional reads and writes that insert() and erase() move bytes
  // with, from any thread: why they failed, recorded by no one. They leave
  // where write() appends as it was.
  std::optional<Failure> readAt(std::uint64_t offset, char* data, std::size_t size) const;
  std::optional<Failure> writeAt(std::uint64_t offset, const char* data, std::size_t size) const;
  // Moves the bytes from `offset` to `end` later by `by` bytes, the last
  // first, or earlier by `by`, the first first, so that none is written
  // over before it has been read.
  std::optional<Failure> moveLater(std::uint64_t offset, std::uint64_t end, std::uint64_t by) const;
  std::optional<Failure> moveEarlier(std::uint64_t offset, std::uint64_t end,
                                     std::uint64_t by) const;
  // moveLater(), then `text` written at `at`.
  std::optional<Failure> moveAndPut(std::uint64_t offset, std::uint64_t end, std::uint64_t by,
                                    std::uint64_t at, std::string_view text) const;
  // Sets the file's length, at which write() then appends; records its
  // failure and returns false.
  bool setLength(std::uint64_t length);
  // Waits for a move on its own thread to end, and records its failure.
  void finishMove();
  void record(std::optional<Failure> failure);

  // What the system keeps of the open temporary file: its handle or
  // descriptor, and on POSIX systems the flushes under way.
  struct State;

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  std::unique_ptr<State> state_;
  // The thread of an insertAside() move, and why the move failed.
  std::thread mover_;
  std::optional<Failure> moveFailure_;
  int cleanupSlot_ = -1;  // the interrupt cleanup's slot while the temporary file exists
  std::optional<Failure> failure_;
};

}  // namespace pixelvane
