// A file that appears under its name only once it is complete.
//
// The content goes to a temporary file in the target's folder; commit()
// moves it over the target in one step. Until then an existing file of that
// name is untouched, and a failure, a destructor that runs before commit()
// or an interrupt removes the temporary file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace pixelvane {

class AtomicFile {
 public:
  explicit AtomicFile(std::filesystem::path target);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file. False when the folder does not exist or
  // cannot be written.
  bool create();
  // Appends bytes; false once any write has failed.
  bool write(const char* data, std::size_t size);
  // Flushes the temporary file to the disk, closes it and moves it over the
  // target, which keeps the permission bits of the file it replaces (POSIX).
  // False, with the temporary file removed, when any step of the file's life
  // failed.
  bool commit();

  const std::filesystem::path& temporaryPath() const { return temporary_; }
  // Why the file could not be written, in words (the system's own where it
  // gave any); empty while nothing has failed.
  const std::string& problem() const { return problem_; }

  // Whether the file is flushed to the disk before it moves into place:
  // always, except in a build made to measure what the flush costs
  // (-DPIXELVANE_DISK_FLUSH=OFF), whose files a power cut may lose.
#ifdef PIXELVANE_NO_DISK_FLUSH
  static constexpr bool kFlushesToDisk = false;
#else
  static constexpr bool kFlushesToDisk = true;
#endif

 private:
  // How many names create() tries before it gives up.
  static constexpr int kAttemptsAtAName = 100;

  // The name of the temporary file a process tries at its given attempt:
  // the target's name with the process and the attempt after it.
  std::filesystem::path temporaryNameFor(unsigned long processId, int attempt) const;
  void discard();
  // Records the first failure: `what` went wrong, for the system's reason `why`.
  void fail(const std::string& what, const std::string& why);

  std::filesystem::path target_;
  std::filesystem::path temporary_;
#ifdef _WIN32
  void* handle_ = nullptr;  // the temporary file's HANDLE while it is open
#else
  // Flushes what has been written to the disk on a thread of its own while
  // the rest is still being written; started with the first long stretch.
  class BackgroundFlush;
  struct StopBackgroundFlush {
    void operator()(BackgroundFlush* flush) const noexcept;
  };
  // Asks for a flush of everything written so far, without waiting for it.
  void flushInBackground();
  // Waits for the background flush to end, and records the failure of any
  // flush it made.
  void endBackgroundFlush();

  int descriptor_ = -1;
  // Bytes written so far, and where the stretch starts that no flush to the
  // disk has been asked for yet.
  std::uint64_t written_ = 0;
  std::uint64_t writeBackFrom_ = 0;
  std::unique_ptr<BackgroundFlush, StopBackgroundFlush> backgroundFlush_;
#endif
  int cleanupSlot_ = -1;  // the interrupt cleanup's slot while the temporary file exists
  bool failed_ = false;
  std::string problem_;
};

}  // namespace pixelvane
