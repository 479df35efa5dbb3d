// The thread's last-error value and the translation of host errno values into
// Windows error codes.
#pragma once

#include <windows.h>

namespace platform {

DWORD WindowsErrorFromErrno(int error);

// Sets the last error from errno (as left by the failed host call).
void SetLastErrorFromErrno();

}  // namespace platform
