// Module handles of the stand-in: the executable itself and ntdll, whose two
// version exports GetProcAddress finds.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace platform {

HMODULE ExecutableModule();
HMODULE NtdllModule();

// The executable's host path (/proc/self/exe), empty when unreadable.
std::wstring ExecutablePath();

// Every text GetModuleFileNameW has given for the executable so far: the
// whole path first, then each cut form (a caller's buffer was too small),
// longest first. A program that built a name from a cut answer still means
// this module; the res: protocol recognises it by these.
std::vector<std::wstring> ExecutablePathAnswers();

}  // namespace platform
