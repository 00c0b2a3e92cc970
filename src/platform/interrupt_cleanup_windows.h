// What the Windows console control handler and the atomic file share: the
// handler runs on a thread of its own, so the pending file's name is guarded
// by a lock that the atomic file also holds while it creates the file, and
// an interrupt can never fall between creating the file and remembering it.
#pragma once

namespace pixelvane {

class InterruptCleanupLock {
 public:
  InterruptCleanupLock();
  ~InterruptCleanupLock();
  InterruptCleanupLock(const InterruptCleanupLock&) = delete;
  InterruptCleanupLock& operator=(const InterruptCleanupLock&) = delete;
};

}  // namespace pixelvane
