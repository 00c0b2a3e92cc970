// On Windows a console control handler (Ctrl+C, Ctrl+Break, a closed console
// window, logoff or shutdown) runs on a thread the system starts for it. It
// removes every pending temporary file, puts the console's ordinary colours
// back and ends the process with STATUS_CONTROL_C_EXIT, the status of a
// console program stopped by Ctrl+C, so the parent can tell what happened.
//
// The temporary files are opened with FILE_SHARE_DELETE, so the handler can
// delete them while the converter still holds them open: the names disappear
// at once and the data goes when the process's handles close on exit.
#include <windows.h>

#include <array>
#include <string>

#include "files_to_remove.h"
#include "interrupt_cleanup.h"
#include "interrupt_cleanup_windows.h"

namespace pixelvane {

namespace {

// The lock is a critical section, which one thread may enter again: the
// atomic file holds it while it claims a slot and remembers its file. It
// lives as long as the process, since a control handler may run during exit.
CRITICAL_SECTION& cleanupLock() {
  static CRITICAL_SECTION* const lock = [] {
    auto* created = new CRITICAL_SECTION;
    InitializeCriticalSection(created);
    return created;
  }();
  return *lock;
}

// The handler's state, guarded by the lock. The names are stored before an
// interrupt can need them, so the handler itself allocates nothing.
struct Slot {
  bool claimed = false;
  bool armed = false;
  std::wstring path;
};
std::array<Slot, kMaxFilesToRemove>& slots() {
  static auto* const table = new std::array<Slot, kMaxFilesToRemove>;
  return *table;
}
bool restoreConsole = false;
WORD restoreAttribute = 0;

BOOL WINAPI onConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  // The lock stays held: the process ends without the converter creating
  // another file behind the handler's back.
  EnterCriticalSection(&cleanupLock());
  for (Slot& slot : slots()) {
    if (slot.armed) DeleteFileW(slot.path.c_str());
  }
  if (restoreConsole) SetConsoleTextAttribute(GetStdHandle(STD_OUTPUT_HANDLE), restoreAttribute);
  // TerminateProcess rather than ExitProcess: other threads may be stopped
  // while they hold the heap's or the runtime's locks, which the exit code of
  // the runtime would then wait for.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(STATUS_CONTROL_C_EXIT));
  return TRUE;
}

}  // namespace

InterruptCleanupLock::InterruptCleanupLock() { EnterCriticalSection(&cleanupLock()); }
InterruptCleanupLock::~InterruptCleanupLock() { LeaveCriticalSection(&cleanupLock()); }

void installInterruptCleanup(std::string_view, std::optional<std::uint16_t> resetAttribute) {
  {
    const InterruptCleanupLock locked;
    slots();
    restoreConsole = resetAttribute.has_value();
    restoreAttribute = resetAttribute.value_or(0);
  }
  SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

void ignoreBrokenPipeSignal() {}

int claimFileToRemove() {
  const InterruptCleanupLock locked;
  auto& table = slots();
  for (std::size_t n = 0; n < table.size(); ++n) {
    if (table[n].claimed) continue;
    table[n].claimed = true;
    table[n].armed = false;
    return static_cast<int>(n);
  }
  return -1;
}

void rememberFileToRemove(int slot, const std::filesystem::path& path) {
  const InterruptCleanupLock locked;
  Slot& entry = slots()[static_cast<std::size_t>(slot)];
  entry.path = path.native();
  entry.armed = true;
}

void forgetFileToRemove(int slot) {
  const InterruptCleanupLock locked;
  Slot& entry = slots()[static_cast<std::size_t>(slot)];
  entry.claimed = false;
  entry.armed = false;
}

}  // namespace pixelvane
