/*
 * Checks that three ways of asking for the Windows version agree with what the registry in the
 * test prefix describes. Each case writes a CurrentVersion key, then reads the version through
 * RtlGetVersion, RtlGetNtVersionNumbers and GetVersionExW and compares the three results as major,
 * minor and build. The sources differ on purpose: one adds high bits to the build and another caps
 * newer systems.
 */
#include <windows.h>

#include <string>

#include "posix_test_support.h"

namespace posix_test {
namespace {

using RtlGetVersionFn = LONG(WINAPI*)(RTL_OSVERSIONINFOW*);
using RtlGetNtVersionNumbersFn = void(WINAPI*)(DWORD*, DWORD*, DWORD*);

// The export's real type, as a Windows caller casts it.
template <typename Function>
Function Export(const char* name) {
  // Going through a plain void() function type avoids the compiler warning about casting between
  // unrelated function types.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("ntdll"), name)));
}

struct Triple {
  DWORD major, minor, build;
  bool operator==(const Triple& o) const { return major == o.major && minor == o.minor && build == o.build; }
};

// GoogleTest finds this by argument lookup and prints 10.0.19045 in failures instead of raw bytes.
void PrintTo(const Triple& t, std::ostream* os) { *os << t.major << "." << t.minor << "." << t.build; }

// The caller supplies complete value lines, each ending in CRLF, which follow directly under the
// key line.
std::string CurrentVersionKey(const std::string& values) {
  return "Windows Registry Editor Version 5.00\r\n\r\n"
         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion]\r\n" +
         values;
}

Triple FromRtl() {
  const auto rtl = Export<RtlGetVersionFn>("RtlGetVersion");
  // The larger structure is passed as the basic one; the size field tells the callee which it
  // received, so it must be set first.
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = sizeof info;
  EXPECT_EQ(rtl(reinterpret_cast<RTL_OSVERSIONINFOW*>(&info)), 0);
  EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  return {info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber};
}

Triple FromNtv() {
  const auto ntv = Export<RtlGetNtVersionNumbersFn>("RtlGetNtVersionNumbers");
  // This export returns no status, so zeros are the starting point if nothing is written.
  Triple t{0, 0, 0};
  ntv(&t.major, &t.minor, &t.build);
  return t;
}

Triple FromGetVersionEx() {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  EXPECT_TRUE(GetVersionExW(&info));
  EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  return {info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber};
}

using WindowsVersionSources = PrefixTest;

TEST_F(WindowsVersionSources, TheMachineIsTheWindowsItsRegistryDescribes) {
  // The numeric major value wins over the text "6.3" in the first case; without it, "5.1" is split
  // into 5 and 1. A missing minor or build counts as 0, and no version at all falls back to
  // 10.0.19045. The second result sets the top four bits of the build, so even build 0 becomes
  // 0xF0000000. GetVersionExW answers 6.2.9200 for 6.3 and 10.0, but leaves 5.1 and 6.1 alone.
  const struct {
    const char* name;
    std::string values;
    Triple rtl, ntv, gv;
  } cases[] = {
      {"Windows 10 22H2",
       "\"CurrentMajorVersionNumber\"=dword:0000000a\r\n\"CurrentMinorVersionNumber\"=dword:00000000\r\n"
       "\"CurrentBuildNumber\"=\"19045\"\r\n\"CurrentVersion\"=\"6.3\"\r\n\"UBR\"=dword:00000edb\r\n",
       {10, 0, 19045}, {10, 0, 19045 | 0xF0000000u}, {6, 2, 9200}},
      {"Windows 11", "\"CurrentMajorVersionNumber\"=dword:0000000a\r\n\"CurrentBuildNumber\"=\"22631\"\r\n",
       {10, 0, 22631}, {10, 0, 22631 | 0xF0000000u}, {6, 2, 9200}},
      {"Windows XP", "\"CurrentBuildNumber\"=\"2600\"\r\n\"CurrentVersion\"=\"5.1\"\r\n",
       {5, 1, 2600}, {5, 1, 2600 | 0xF0000000u}, {5, 1, 2600}},
      {"Windows 7", "\"CurrentBuildNumber\"=\"7601\"\r\n\"CurrentVersion\"=\"6.1\"\r\n",
       {6, 1, 7601}, {6, 1, 7601 | 0xF0000000u}, {6, 1, 7601}},
      {"Windows 8.1 text", "\"CurrentBuildNumber\"=\"9600\"\r\n\"CurrentVersion\"=\"6.3\"\r\n",
       {6, 3, 9600}, {6, 3, 9600 | 0xF0000000u}, {6, 2, 9200}},
      {"no build", "\"CurrentVersion\"=\"5.1\"\r\n", {5, 1, 0}, {5, 1, 0xF0000000u}, {5, 1, 0}},
      {"no version at all", "\"UBR\"=dword:00000001\r\n",
       {10, 0, 19045}, {10, 0, 19045 | 0xF0000000u}, {6, 2, 9200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The file is replaced within one test, so an answer remembered from the previous case would
    // fail.
    WriteRegistry(CurrentVersionKey(c.values));
    EXPECT_EQ(FromRtl(), c.rtl);
    EXPECT_EQ(FromNtv(), c.ntv);
    EXPECT_EQ(FromGetVersionEx(), c.gv);
  }
}

TEST_F(WindowsVersionSources, StructureSizesAreChecked) {
  OSVERSIONINFOEXW ex{};
  ex.dwOSVersionInfoSize = sizeof ex;
  EXPECT_TRUE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&ex)));
  OSVERSIONINFOW bad{};
  // One byte short matches neither accepted size, so both calls must refuse it.
  bad.dwOSVersionInfoSize = sizeof bad - 1;
  SetLastError(0);
  EXPECT_FALSE(GetVersionExW(&bad));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  const auto rtl = Export<RtlGetVersionFn>("RtlGetVersion");
  EXPECT_NE(rtl(&bad), 0);
}

}  // namespace
}  // namespace posix_test
