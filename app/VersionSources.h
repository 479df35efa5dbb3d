// What the Windows version diagnosis asks of the system, one member per
// platform call, so that its rules can also run from given answers.
#pragma once

#include <windows.h>

class VersionSources {
 public:
  virtual ~VersionSources() = default;

  // GetVersionExW.
  virtual BOOL GetVersionEx(OSVERSIONINFOW* info) = 0;

  // Whether ntdll exports RtlGetVersion, and the call itself; the call is
  // made only after the export was found.
  virtual bool HasRtlGetVersion() = 0;
  virtual void RtlGetVersion(OSVERSIONINFOEXW* info) = 0;

  // The same for RtlGetNtVersionNumbers.
  virtual bool HasRtlGetNtVersionNumbers() = 0;
  virtual void RtlGetNtVersionNumbers(DWORD* major, DWORD* minor, DWORD* build) = 0;

  // HKLM "SOFTWARE\Microsoft\Windows NT\CurrentVersion": RegOpenKeyExW,
  // RegQueryValueExW on the opened key, RegCloseKey. QueryValue and
  // CloseVersionKey are called only after a successful open.
  virtual bool OpenVersionKey() = 0;
  virtual LONG QueryValue(const wchar_t* name, DWORD* type, BYTE* data, DWORD* size) = 0;
  virtual void CloseVersionKey() = 0;
};

// The running system's answers.
VersionSources& SystemVersionSources();
