// Which Windows the launcher runs on: several sources that can disagree, one
// cached version, its name and a one-line diagnosis of every source.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

class VersionSources;

enum class VersionSource : uint32_t {
  None = 0,              // GetVersionExW failed
  Rtl = 1,               // no RtlGetNtVersionNumbers: the first two sources decided
  Ntv = 2,               // RtlGetNtVersionNumbers reported 6 or more
  RtlNtvBelowVista = 3,  // RtlGetNtVersionNumbers reported below 6
};

// What each source answered in the last collection. A number whose flag is 0
// is 0.
struct OsVersionDiagnostics {
  DWORD gvMajor, gvMinor, gvBuild;
  DWORD rtlMajor, rtlMinor, rtlBuild;  // build masked with 0x0FFFFFFF
  DWORD ntvMajor, ntvMinor, ntvBuild;  // build masked with 0x0FFFFFFF
  DWORD regBuild;
  WCHAR regVersion[32];  // NUL-terminated; all zero when not read
  DWORD regMajor;
  DWORD gvOk;
  DWORD rtlOk;
  DWORD ntvOk;
  DWORD regBuildOk;
  DWORD regVersionOk;
  DWORD regMajorOk;
  VersionSource source;
};

// Process-wide; zero at start, written only by WindowsVersion::Collect.
extern OSVERSIONINFOEXW g_osVersion;
extern DWORD g_osVersionReady;  // 1 once GetVersionExW succeeded; never cleared
extern LONG g_osUbr;
extern OsVersionDiagnostics g_osDiagnostics;

class WindowsVersion {
 public:
  // Asks the running system.
  void Collect();
  // Asks the given sources; the rules are the same.
  void Collect(VersionSources& sources);

  bool IsWindowsXp() const;
  std::wstring GetName() const;
  std::wstring GetDiagnostics() const;
};
