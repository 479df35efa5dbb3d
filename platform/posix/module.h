// Module handles of the stand-in: the executable itself and ntdll, whose two
// version exports GetProcAddress finds.
#pragma once

#include <windows.h>

#include <string>

namespace platform {

HMODULE ExecutableModule();
HMODULE NtdllModule();

// The executable's host path (/proc/self/exe), empty when unreadable.
std::wstring ExecutablePath();

}  // namespace platform
