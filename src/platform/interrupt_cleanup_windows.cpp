// On Windows a console control handler (Ctrl+C, Ctrl+Break, a closed console
// window, logoff or shutdown) runs on a thread the system starts for it. It
// removes the pending temporary file, puts the console's ordinary colours
// back and ends the process with STATUS_CONTROL_C_EXIT, the status of a
// console program stopped by Ctrl+C, so the parent can tell what happened.
//
// The temporary file is opened with FILE_SHARE_DELETE, so the handler can
// delete it while the converter still holds it open: the name disappears at
// once and the data goes when the process's handles close on exit.
#include <windows.h>

#include <cstring>
#include <string>

#include "interrupt_cleanup.h"
#include "interrupt_cleanup_windows.h"

namespace {

// The lock is a critical section, which one thread may enter again: the
// atomic file holds it while it calls rememberFileToRemove(). It lives as
// long as the process, since a control handler may run during exit.
CRITICAL_SECTION& cleanupLock() {
  static CRITICAL_SECTION* const lock = [] {
    auto* created = new CRITICAL_SECTION;
    InitializeCriticalSection(created);
    return created;
  }();
  return *lock;
}

// The handler's state, prepared beforehand so that the handler itself needs
// no allocation.
wchar_t pendingPath[32768];
bool havePendingPath = false;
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
  if (havePendingPath) {
    DeleteFileW(pendingPath);
    havePendingPath = false;
  }
  if (restoreConsole) SetConsoleTextAttribute(GetStdHandle(STD_OUTPUT_HANDLE), restoreAttribute);
  ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

}  // namespace

InterruptCleanupLock::InterruptCleanupLock() { EnterCriticalSection(&cleanupLock()); }
InterruptCleanupLock::~InterruptCleanupLock() { LeaveCriticalSection(&cleanupLock()); }

void installInterruptCleanup(std::string_view, std::optional<std::uint16_t> resetAttribute) {
  {
    const InterruptCleanupLock locked;
    restoreConsole = resetAttribute.has_value();
    restoreAttribute = resetAttribute.value_or(0);
  }
  SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

void rememberFileToRemove(const std::filesystem::path& path) {
  const InterruptCleanupLock locked;
  const std::wstring& native = path.native();
  if (native.size() >= sizeof pendingPath / sizeof pendingPath[0]) {
    havePendingPath = false;
    return;
  }
  std::memcpy(pendingPath, native.c_str(), (native.size() + 1) * sizeof(wchar_t));
  havePendingPath = true;
}

void forgetFileToRemove() {
  const InterruptCleanupLock locked;
  havePendingPath = false;
}
