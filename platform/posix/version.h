// The Windows version of the emulated machine, as its registry describes it.
#pragma once

#include <windows.h>

namespace platform {

struct MachineVersion {
  DWORD major = 0;
  DWORD minor = 0;
  DWORD build = 0;
};

// From HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion:
// CurrentMajorVersionNumber and CurrentMinorVersionNumber (REG_DWORD; a
// missing minor is 0), or else the "major.minor" text of CurrentVersion; the
// build from the decimal text of CurrentBuildNumber (0 when missing). A
// registry that names no version at all describes the default machine,
// 10.0.19045.
MachineVersion ReadMachineVersion();

// The two ntdll exports, with the Windows signatures.
LONG WINAPI RtlGetVersion(PRTL_OSVERSIONINFOW info);
void WINAPI RtlGetNtVersionNumbers(DWORD* major, DWORD* minor, DWORD* build);

}  // namespace platform
