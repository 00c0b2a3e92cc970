/*
 * Blocks only the calling thread, handing the milliseconds to Sleep.
 */
#include <windows.h>

#include "pause.h"

namespace pixelvane {

void pauseFor(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

}  // namespace pixelvane
