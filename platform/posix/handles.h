// Kernel object handles of the stand-in. Only process handles exist: they
// name a started process, and closing one leaves the process running.
#pragma once

#include <sys/types.h>
#include <windows.h>

namespace platform {

HANDLE NewProcessHandle(pid_t pid);
// The process id behind a process handle, or -1 for anything else.
pid_t ProcessIdOfHandle(HANDLE handle);

}  // namespace platform
