/*
 * Works out the Windows version from several sources, stores it in globals and renders it as a
 * name and a diagnostic line. Collect starts with GetVersionEx, replaces that answer with
 * RtlGetVersion's on NT 5 or later, and lets RtlGetNtVersionNumbers override the result from major
 * version 6 on. The registry values serve the diagnosis only. All WindowsVersion objects share the
 * globals, so Collect has to run before the readings mean anything; until then the name is
 * "Windows version unknown".
 */
#include "WindowsVersion.h"

#include <climits>
#include <cstring>
#include <cwchar>

#include "VersionSources.h"

OSVERSIONINFOEXW g_osVersion;
// Becomes 1 when a Collect got an answer from GetVersionEx; a later Collect does not clear it.
DWORD g_osVersionReady;
// The registry's UBR number, or 0 when the last Collect could not read it.
LONG g_osUbr;
OsVersionDiagnostics g_osDiagnostics;

namespace {

// Drops the top four bits, where RtlGetNtVersionNumbers can carry flags beside the build:
// 0xF0004A61 becomes 0x4A61, which is 19041.
constexpr DWORD kBuildMask = 0x0FFFFFFF;
constexpr size_t kRegTextUnits = 32;

// Closes the version key on every road once it was opened.
class OpenedVersionKey {
 public:
  explicit OpenedVersionKey(VersionSources& sources) : sources_(sources), open_(sources.OpenVersionKey()) {}
  ~OpenedVersionKey() {
    if (open_) sources_.CloseVersionKey();
  }
  // A copy would close the version key twice.
  OpenedVersionKey(const OpenedVersionKey&) = delete;
  OpenedVersionKey& operator=(const OpenedVersionKey&) = delete;

  bool IsOpen() const { return open_; }

 private:
  VersionSources& sources_;
  bool open_;
};

// The runtime's _wtoi: leading white space and a sign, decimal digits up to
// the first other character, 0 without digits, saturating on overflow.
int WideTextToInt(const wchar_t* text) {
  // wcstol itself saturates at the range of long. The two tests below matter only where long is
  // wider than int; on Windows both have 32 bits.
  const long value = std::wcstol(text, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// A 4-byte value of any type whose data fits; shorter data leaves the
// remaining bytes 0 (little-endian).
bool QueryNumber(VersionSources& sources, const wchar_t* name, DWORD* type, DWORD* number) {
  // The bytes are joined lowest first: 61 4A 00 00 gives 0x4A61, which is 19041.
  BYTE data[4] = {};
  DWORD size = sizeof(data);
  // Data longer than 4 bytes makes the query fail, and number then keeps the caller's value.
  if (sources.QueryValue(name, type, data, &size) != ERROR_SUCCESS) return false;
  *number = static_cast<DWORD>(data[0]) | static_cast<DWORD>(data[1]) << 8 | static_cast<DWORD>(data[2]) << 16 |
            static_cast<DWORD>(data[3]) << 24;
  return true;
}

// A REG_SZ text of at most 32 units, cut to 31 and a NUL.
bool QueryText(VersionSources& sources, const wchar_t* name, WCHAR (&text)[kRegTextUnits]) {
  DWORD type = REG_NONE;
  DWORD size = sizeof(text);
  const bool ok = sources.QueryValue(name, &type, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS &&
                  type == REG_SZ;
  // Stored data can fill all 32 units without a NUL. Ending the text here keeps later readers such
  // as wcstol inside the array.
  text[kRegTextUnits - 1] = 0;
  return ok;
}

// Fills the registry part of diag. The values are read independently: one that fails leaves its ok
// flag at the 0 set by Collect, and the next is still tried.
void ReadRegistry(VersionSources& sources, OsVersionDiagnostics& diag, LONG& ubr) {
  const OpenedVersionKey key(sources);
  if (!key.IsOpen()) return;

  DWORD type = REG_NONE;
  DWORD number = 0;
  if (QueryNumber(sources, L"UBR", &type, &number)) ubr = static_cast<LONG>(number);

  WCHAR build[kRegTextUnits] = {};
  if (QueryText(sources, L"CurrentBuildNumber", build)) {
    const int value = WideTextToInt(build);
    // Text without leading digits converts to 0, so it counts as missing, as a negative number
    // does.
    if (value > 0) {
      diag.regBuild = static_cast<DWORD>(value);
      diag.regBuildOk = 1;
    }
  }

  if (QueryText(sources, L"CurrentVersion", diag.regVersion)) {
    diag.regVersionOk = 1;
  } else {
    // A failed or wrongly typed read leaves no text behind.
    std::memset(diag.regVersion, 0, sizeof(diag.regVersion));
  }

  number = 0;
  // Unlike UBR, this value must also have the right type: a short REG_SZ could fit into the 4
  // bytes and pass for a number.
  if (QueryNumber(sources, L"CurrentMajorVersionNumber", &type, &number) && type == REG_DWORD) {
    diag.regMajor = number;
    diag.regMajorOk = 1;
  }
}

std::wstring Triple(DWORD major, DWORD minor, DWORD build) {
  return std::to_wstring(major) + L"." + std::to_wstring(minor) + L"." + std::to_wstring(build);
}

const wchar_t* SourceText(VersionSource source) {
  switch (source) {
    case VersionSource::Rtl:
      return L"rtl";
    case VersionSource::Ntv:
      return L"ntv";
    case VersionSource::RtlNtvBelowVista:
      return L"rtl-ntv-below-vista";
    default:
      return L"none";
  }
}

}  // namespace

void WindowsVersion::Collect() { Collect(SystemVersionSources()); }

void WindowsVersion::Collect(VersionSources& sources) {
  // diag and ubr are filled here and published at the end, whereas g_osVersion is changed in place
  // from the start.
  OsVersionDiagnostics diag;
  std::memset(&diag, 0, sizeof(diag));
  LONG ubr = 0;

  // The basic structure's size: the extended members are not asked for.
  std::memset(&g_osVersion, 0, sizeof(g_osVersion));
  g_osVersion.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
  // From Windows 8.1 on, this answer depends on the program's manifest and can stay at 6.2 on a
  // newer system.
  if (sources.GetVersionEx(reinterpret_cast<OSVERSIONINFOW*>(&g_osVersion)) != FALSE) {
    diag.gvOk = 1;
    diag.gvMajor = g_osVersion.dwMajorVersion;
    diag.gvMinor = g_osVersion.dwMinorVersion;
    diag.gvBuild = g_osVersion.dwBuildNumber;
    // On any other platform or an older version the GetVersionEx answer stays in the cache.
    if (g_osVersion.dwPlatformId == VER_PLATFORM_WIN32_NT && g_osVersion.dwMajorVersion >= 5) {
      // Cleared before the lookup, so a missing export leaves the cache zero.
      std::memset(&g_osVersion, 0, sizeof(g_osVersion));
      if (sources.HasRtlGetVersion()) {
        g_osVersion.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
        diag.rtlOk = 1;
        sources.RtlGetVersion(&g_osVersion);
        diag.rtlMajor = g_osVersion.dwMajorVersion;
        diag.rtlMinor = g_osVersion.dwMinorVersion;
        diag.rtlBuild = g_osVersion.dwBuildNumber & kBuildMask;
      }
    }
  }

  // Asked even when GetVersionEx failed, so that the diagnosis can still show these numbers.
  if (sources.HasRtlGetNtVersionNumbers()) {
    DWORD major = 0;
    DWORD minor = 0;
    DWORD build = 0;
    sources.RtlGetNtVersionNumbers(&major, &minor, &build);
    diag.ntvOk = 1;
    diag.ntvMajor = major;
    diag.ntvMinor = minor;
    diag.ntvBuild = build & kBuildMask;
    // Without a GetVersionEx answer the cache and the source are left alone.
    if (diag.gvOk == 1) {
      // An answer of 10.0.19041 replaces the cached numbers; 5.1.2600 leaves them as they are and
      // only marks the source.
      if (diag.ntvMajor >= 6) {
        g_osVersion.dwMajorVersion = diag.ntvMajor;
        g_osVersion.dwMinorVersion = diag.ntvMinor;
        g_osVersion.dwBuildNumber = diag.ntvBuild;
        diag.source = VersionSource::Ntv;
      } else {
        diag.source = VersionSource::RtlNtvBelowVista;
      }
    }
  } else if (diag.gvOk == 1) {
    diag.source = VersionSource::Rtl;
  }

  ReadRegistry(sources, diag, ubr);

  g_osUbr = ubr;
  g_osDiagnostics = diag;
  if (diag.gvOk == 1) g_osVersionReady = 1;
}

// Reads the shared cache, so it is false before the first Collect, when both numbers are 0.
bool WindowsVersion::IsWindowsXp() const {
  return g_osVersion.dwMajorVersion == 5 && g_osVersion.dwMinorVersion == 1;
}

std::wstring WindowsVersion::GetName() const {
  const DWORD major = g_osVersion.dwMajorVersion;
  const DWORD minor = g_osVersion.dwMinorVersion;
  const DWORD build = g_osVersion.dwBuildNumber;
  // A minor number without a case, such as 5.3, leaves the switch and reaches the unknown name at
  // the end.
  if (major == 5) {
    switch (minor) {
      case 0:
        return L"Windows 2000";
      case 1:
        return L"Windows XP";
      case 2:
        return L"Windows Server 2003";
    }
  } else if (major == 6) {
    switch (minor) {
      case 0:
        return L"Windows Vista";
      case 1:
        return L"Windows 7";
      case 2:
        return L"Windows 8";
      case 3:
        return L"Windows 8.1";
    }
  } else if (major == 10) {
    // Build 14393 is "Windows 10", 19045 is "Windows 10 Creators" and 22631 is "Windows 11".
    if (build < 14902) return L"Windows 10";
    if (build < 22000) return L"Windows 10 Creators";
    return L"Windows 11";
  } else if (major >= 11) {
    return build < 22000 ? L"Windows 10 Creators" : L"Windows 11";
  }
  return L"Windows version unknown";
}

// Writes every field in a fixed order, with a placeholder for a source that gave nothing, for
// example: gv=6.2.9200 rtl=10.0.19045 ntv=10.0.19045 reg=19045 regver=6.3 regmaj=10 ubr=3803
// src=ntv ntv_agrees=1.
std::wstring WindowsVersion::GetDiagnostics() const {
  const OsVersionDiagnostics& d = g_osDiagnostics;
  std::wstring text = L"gv=";
  text += d.gvOk == 1 ? Triple(d.gvMajor, d.gvMinor, d.gvBuild) : L"fail";
  text += L" rtl=";
  text += d.rtlOk == 1 ? Triple(d.rtlMajor, d.rtlMinor, d.rtlBuild) : L"n/a";
  text += L" ntv=";
  text += d.ntvOk == 1 ? Triple(d.ntvMajor, d.ntvMinor, d.ntvBuild) : L"n/a";
  text += L" reg=";
  text += d.regBuildOk == 1 ? std::to_wstring(d.regBuild) : L"n/a";
  text += L" regver=";
  text += d.regVersionOk == 1 ? std::wstring(d.regVersion, wcsnlen(d.regVersion, kRegTextUnits)) : L"n/a";
  text += L" regmaj=";
  text += d.regMajorOk == 1 ? std::to_wstring(d.regMajor) : L"n/a";
  text += L" ubr=";
  text += std::to_wstring(static_cast<int32_t>(g_osUbr));
  text += L" src=";
  text += SourceText(d.source);
  text += L" ntv_agrees=";
  // Tested first, so "nontv" also stands for the case in which both exports are missing.
  if (d.ntvOk == 0) {
    text += L"nontv";
  } else if (d.rtlOk == 0) {
    text += L"nortl";
  } else {
    // Both builds were masked in Collect, so flag bits alone cannot make the two sources disagree.
    const bool agree = d.rtlMajor == d.ntvMajor && d.rtlMinor == d.ntvMinor && d.rtlBuild == d.ntvBuild;
    text += agree ? L"1" : L"0";
  }
  return text;
}
