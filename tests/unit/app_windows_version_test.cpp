#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "VersionSources.h"
#include "registry.h"
#include "WindowsVersion.h"

namespace {

struct Numbers {
  DWORD major, minor, build;
};

// A value as Windows stores it: strings are UTF-16LE bytes, numbers
// little-endian.
using StoredValue = platform::RegistryValue;

StoredValue Dword(DWORD value) {
  StoredValue v{REG_DWORD, {}};
  for (int i = 0; i < 4; ++i) v.bytes.push_back(static_cast<BYTE>(value >> (8 * i)));
  return v;
}

StoredValue Text(const std::wstring& text, DWORD type = REG_SZ, bool withNul = true) {
  std::wstring units = text;
  if (withNul) units += L'\0';
  StoredValue v{type, {}};
  for (wchar_t unit : units) {
    v.bytes.push_back(static_cast<BYTE>(unit & 0xFF));
    v.bytes.push_back(static_cast<BYTE>((unit >> 8) & 0xFF));
  }
  return v;
}

StoredValue Bytes(DWORD type, std::vector<BYTE> bytes) { return StoredValue{type, std::move(bytes)}; }

// Answers as the platform would, and records how it was asked.
class FakeSources : public VersionSources {
 public:
  bool getVersionSucceeds = true;
  // The answer GetVersionEx gives on later systems to a program whose manifest does not name them,
  // so by default it differs from the real version.
  Numbers gv{6, 2, 9200};
  DWORD platformId = VER_PLATFORM_WIN32_NT;
  // An empty optional means that ntdll does not export the function.
  std::optional<Numbers> rtl;
  std::optional<Numbers> ntv;
  bool keyOpens = true;
  std::map<std::wstring, StoredValue> values;

  // Counts the questions, not the answers, so a test can tell "asked and absent" from "not asked".
  int rtlLookups = 0;
  int keyCloses = 0;
  std::vector<std::wstring> queried;

  BOOL GetVersionEx(OSVERSIONINFOW* info) override {
    EXPECT_EQ(info->dwOSVersionInfoSize, sizeof(OSVERSIONINFOW));
    if (!getVersionSucceeds) return FALSE;
    info->dwMajorVersion = gv.major;
    info->dwMinorVersion = gv.minor;
    info->dwBuildNumber = gv.build;
    info->dwPlatformId = platformId;
    return TRUE;
  }
  bool HasRtlGetVersion() override {
    ++rtlLookups;
    return rtl.has_value();
  }
  void RtlGetVersion(OSVERSIONINFOEXW* info) override {
    EXPECT_EQ(info->dwOSVersionInfoSize, sizeof(OSVERSIONINFOEXW));
    info->dwMajorVersion = rtl->major;
    info->dwMinorVersion = rtl->minor;
    info->dwBuildNumber = rtl->build;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  }
  bool HasRtlGetNtVersionNumbers() override { return ntv.has_value(); }
  void RtlGetNtVersionNumbers(DWORD* major, DWORD* minor, DWORD* build) override {
    EXPECT_EQ(*major, 0u);
    EXPECT_EQ(*minor, 0u);
    EXPECT_EQ(*build, 0u);
    *major = ntv->major;
    *minor = ntv->minor;
    *build = ntv->build;
  }
  bool OpenVersionKey() override { return keyOpens; }
  LONG QueryValue(const wchar_t* name, DWORD* type, BYTE* data, DWORD* size) override {
    EXPECT_EQ(keyCloses, 0);
    queried.push_back(name);
    const auto found = values.find(name);
    if (found == values.end()) return ERROR_FILE_NOT_FOUND;
    *type = found->second.type;
    // Into the caller's buffer as the platform's RegQueryValueExW puts them.
    return platform::CopyValueData(found->second, data, size);
  }
  void CloseVersionKey() override { ++keyCloses; }
};

// RtlGetNtVersionNumbers returns flags in the top four bits of the build. The fakes set them so
// that a missing mask shows up as a wrong build number.
constexpr DWORD kTopBits = 0xF0000000;

// The worked system: Windows 10 22H2 behind a manifest naming no system.
FakeSources Windows10() {
  FakeSources s;
  s.rtl = Numbers{10, 0, 19045};
  s.ntv = Numbers{10, 0, 19045 | kTopBits};
  s.values[L"UBR"] = Dword(3803);
  s.values[L"CurrentBuildNumber"] = Text(L"19045");
  s.values[L"CurrentVersion"] = Text(L"6.3");
  s.values[L"CurrentMajorVersionNumber"] = Dword(10);
  return s;
}

// Has neither UBR nor CurrentMajorVersionNumber, which the diagnosis shows as ubr=0 and
// regmaj=n/a.
FakeSources WindowsXp() {
  FakeSources s;
  s.gv = Numbers{5, 1, 2600};
  s.rtl = Numbers{5, 1, 2600};
  s.ntv = Numbers{5, 1, 2600 | kTopBits};
  s.values[L"CurrentBuildNumber"] = Text(L"2600");
  s.values[L"CurrentVersion"] = Text(L"5.1");
  return s;
}

class WindowsVersionTest : public testing::Test {
 protected:
  // The variables are process-wide; each test starts from a fresh process's zeroes.
  void SetUp() override {
    std::memset(&g_osVersion, 0, sizeof(g_osVersion));
    // A later failed collection leaves this flag at 1, so without the reset a test could see the
    // success of an earlier one.
    g_osVersionReady = 0;
    g_osUbr = 0;
    std::memset(&g_osDiagnostics, 0, sizeof(g_osDiagnostics));
  }

  void ExpectCache(DWORD major, DWORD minor, DWORD build) {
    EXPECT_EQ(g_osVersion.dwMajorVersion, major);
    EXPECT_EQ(g_osVersion.dwMinorVersion, minor);
    EXPECT_EQ(g_osVersion.dwBuildNumber, build);
  }

  WindowsVersion version;
};

TEST_F(WindowsVersionTest, WorkedExampleOfWindows10) {
  FakeSources s = Windows10();
  version.Collect(s);
  // The build is cached without the top bits that the ntv source carries.
  ExpectCache(10, 0, 19045);
  EXPECT_EQ(version.GetName(), L"Windows 10 Creators");
  EXPECT_FALSE(version.IsWindowsXp());
  EXPECT_EQ(g_osVersionReady, 1u);
  EXPECT_EQ(version.GetDiagnostics(),
            L"gv=6.2.9200 rtl=10.0.19045 ntv=10.0.19045 reg=19045 regver=6.3 regmaj=10 ubr=3803 src=ntv ntv_agrees=1");
  // Fixes the order of the reads as well as the names; each value is asked for once.
  EXPECT_EQ(s.queried,
            (std::vector<std::wstring>{L"UBR", L"CurrentBuildNumber", L"CurrentVersion", L"CurrentMajorVersionNumber"}));
  EXPECT_EQ(s.keyCloses, 1);
}

// The registry still says 19045 here, so the name must come from the ntdll build: 22631 is past
// the limit of 22000.
TEST_F(WindowsVersionTest, Windows11FromBothNtdllSources) {
  FakeSources s = Windows10();
  s.rtl = Numbers{10, 0, 22631};
  s.ntv = Numbers{10, 0, 22631 | kTopBits};
  version.Collect(s);
  EXPECT_EQ(version.GetName(), L"Windows 11");
}

// GetVersionEx and RtlGetVersion both claim 5.1.2600, yet the ntv numbers go into the cache. The
// conflict stays visible as ntv_agrees=0.
TEST_F(WindowsVersionTest, NtVersionNumbersOverruleAnXpAnswer) {
  FakeSources s = Windows10();
  s.gv = Numbers{5, 1, 2600};
  s.rtl = Numbers{5, 1, 2600};
  version.Collect(s);
  ExpectCache(10, 0, 19045);
  EXPECT_EQ(version.GetName(), L"Windows 10 Creators");
  EXPECT_FALSE(version.IsWindowsXp());
  const std::wstring diagnosis = version.GetDiagnostics();
  // Compares just the tail from " src=" on, which holds the chosen source and the agreement.
  EXPECT_EQ(diagnosis.substr(diagnosis.rfind(L" src=")), L" src=ntv ntv_agrees=0");
}

// With a major below 6 the ntv numbers are not used for the cache, and src says so. Agreement is
// still judged, on the masked build: 2600 with the top bits set counts as equal to 2600.
TEST_F(WindowsVersionTest, WorkedExampleOfWindowsXp) {
  FakeSources s = WindowsXp();
  version.Collect(s);
  ExpectCache(5, 1, 2600);
  EXPECT_EQ(version.GetName(), L"Windows XP");
  EXPECT_TRUE(version.IsWindowsXp());
  EXPECT_EQ(version.GetDiagnostics(),
            L"gv=5.1.2600 rtl=5.1.2600 ntv=5.1.2600 reg=2600 regver=5.1 regmaj=n/a ubr=0 src=rtl-ntv-below-vista "
            L"ntv_agrees=1");
}

// Zeroed variables have to read as "no answer": n/a or fail for the sources, 0 for ubr, and not a
// version 0.0.0.
TEST_F(WindowsVersionTest, DiagnosisBeforeAnyCollection) {
  EXPECT_EQ(version.GetDiagnostics(),
            L"gv=fail rtl=n/a ntv=n/a reg=n/a regver=n/a regmaj=n/a ubr=0 src=none ntv_agrees=nontv");
  EXPECT_EQ(version.GetName(), L"Windows version unknown");
  EXPECT_FALSE(version.IsWindowsXp());
}

// One row per case of the cached version, with the whole diagnosis.
struct SourceCase {
  const char* name;
  bool getVersionSucceeds;
  Numbers gv;
  DWORD platformId;
  std::optional<Numbers> rtl;
  std::optional<Numbers> ntv;
  Numbers cache;
  int rtlLookups;
  DWORD ready;
  const wchar_t* diagnosis;
};

// RtlGetVersion is looked up only after GetVersionEx succeeds with platform 2 (NT) and a major of
// at least 5; the other rows expect 0 lookups and rtl=n/a although some fakes could answer. The
// ready flag follows GetVersionEx alone, so it is 1 even where the cache stays 0.0.0. When
// GetVersionEx fails, ntv numbers are still shown but not cached. src=rtl also stands for rows
// where the cache keeps GetVersionEx's own numbers, such as 4.10.1998.
const SourceCase kSourceCases[] = {
    {"GetVersionFails", false, {6, 2, 9200}, 2, Numbers{10, 0, 19045}, Numbers{10, 0, 19045 | kTopBits}, {0, 0, 0}, 0, 0,
     L"gv=fail rtl=n/a ntv=10.0.19045 reg=n/a regver=n/a regmaj=n/a ubr=0 src=none ntv_agrees=nortl"},
    {"NotNtNoNtv", true, {4, 10, 1998}, 1, Numbers{10, 0, 19045}, std::nullopt, {4, 10, 1998}, 0, 1,
     L"gv=4.10.1998 rtl=n/a ntv=n/a reg=n/a regver=n/a regmaj=n/a ubr=0 src=rtl ntv_agrees=nontv"},
    {"NtBelow5NoNtv", true, {4, 0, 1381}, 2, Numbers{10, 0, 19045}, std::nullopt, {4, 0, 1381}, 0, 1,
     L"gv=4.0.1381 rtl=n/a ntv=n/a reg=n/a regver=n/a regmaj=n/a ubr=0 src=rtl ntv_agrees=nontv"},
    // The cache keeps RtlGetVersion's build unmasked; the diagnosis shows it masked.
    {"RtlOnly", true, {6, 2, 9200}, 2, Numbers{10, 0, 19045 | kTopBits}, std::nullopt, {10, 0, 19045 | kTopBits}, 1, 1,
     L"gv=6.2.9200 rtl=10.0.19045 ntv=n/a reg=n/a regver=n/a regmaj=n/a ubr=0 src=rtl ntv_agrees=nontv"},
    {"NeitherNtdllExport", true, {6, 2, 9200}, 2, std::nullopt, std::nullopt, {0, 0, 0}, 1, 1,
     L"gv=6.2.9200 rtl=n/a ntv=n/a reg=n/a regver=n/a regmaj=n/a ubr=0 src=rtl ntv_agrees=nontv"},
    {"NtvWithoutRtl", true, {6, 2, 9200}, 2, std::nullopt, Numbers{10, 0, 19045 | kTopBits}, {10, 0, 19045}, 1, 1,
     L"gv=6.2.9200 rtl=n/a ntv=10.0.19045 reg=n/a regver=n/a regmaj=n/a ubr=0 src=ntv ntv_agrees=nortl"},
    {"NtvBelowVistaWithoutRtl", true, {5, 1, 2600}, 2, std::nullopt, Numbers{5, 1, 2600}, {0, 0, 0}, 1, 1,
     L"gv=5.1.2600 rtl=n/a ntv=5.1.2600 reg=n/a regver=n/a regmaj=n/a ubr=0 src=rtl-ntv-below-vista "
     L"ntv_agrees=nortl"},
    {"NtvBelowVistaNotNt", true, {4, 0, 950}, 1, std::nullopt, Numbers{4, 0, 950}, {4, 0, 950}, 0, 1,
     L"gv=4.0.950 rtl=n/a ntv=4.0.950 reg=n/a regver=n/a regmaj=n/a ubr=0 src=rtl-ntv-below-vista ntv_agrees=nortl"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Otherwise a failure prints the row as raw bytes.
void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.name; }

// Deriving from the fixture gives each row the same zeroed variables as a plain test.
class VersionSourceCases : public WindowsVersionTest, public testing::WithParamInterface<SourceCase> {};

TEST_P(VersionSourceCases, CacheAndDiagnosis) {
  const SourceCase& c = GetParam();
  FakeSources s;
  s.getVersionSucceeds = c.getVersionSucceeds;
  s.gv = c.gv;
  s.platformId = c.platformId;
  s.rtl = c.rtl;
  s.ntv = c.ntv;
  // Keeps the registry out of it, so every row expects n/a for its three parts and 0 for ubr.
  s.keyOpens = false;
  version.Collect(s);
  ExpectCache(c.cache.major, c.cache.minor, c.cache.build);
  EXPECT_EQ(s.rtlLookups, c.rtlLookups);
  EXPECT_EQ(g_osVersionReady, c.ready);
  EXPECT_EQ(version.GetDiagnostics(), c.diagnosis);
  EXPECT_EQ(s.keyCloses, 0);  // never opened, never closed
}

// The name function replaces the default index with the row's name, which must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, VersionSourceCases, testing::ValuesIn(kSourceCases),
                         [](const testing::TestParamInfo<SourceCase>& info) { return info.param.name; });

// After the second collection the flag is still 1 while the cache is 0.0.0, so the flag alone does
// not prove that the cache holds a version. The registry is read in spite of the failure.
TEST_F(WindowsVersionTest, ReadyFlagSurvivesALaterFailedCollection) {
  FakeSources good = Windows10();
  version.Collect(good);
  FakeSources failing = Windows10();
  failing.getVersionSucceeds = false;
  // With ntv gone as well and rtl not asked, no source is left, which gives src=none and
  // ntv_agrees=nontv.
  failing.ntv.reset();
  version.Collect(failing);
  EXPECT_EQ(g_osVersionReady, 1u);
  ExpectCache(0, 0, 0);
  EXPECT_EQ(version.GetName(), L"Windows version unknown");
  EXPECT_EQ(version.GetDiagnostics(),
            L"gv=fail rtl=n/a ntv=n/a reg=19045 regver=6.3 regmaj=10 ubr=3803 src=none ntv_agrees=nontv");
}

struct NameCase {
  Numbers cached;
  const wchar_t* name;
};

// Writes the cache directly, so GetName and IsWindowsXp are tested without a collection. From
// major 10 on the build decides: 14902 starts "Windows 10 Creators" and 22000 starts "Windows 11",
// even for a major of 11. Below 10 the major and minor must match a known pair, and a high build
// does not help: 9.0.30000 is unknown.
TEST_F(WindowsVersionTest, NamesOfCachedVersions) {
  const NameCase cases[] = {
      {{5, 0, 2195}, L"Windows 2000"},
      {{5, 1, 2600}, L"Windows XP"},
      {{5, 2, 3790}, L"Windows Server 2003"},
      {{6, 0, 6002}, L"Windows Vista"},
      {{6, 1, 7601}, L"Windows 7"},
      {{6, 2, 9200}, L"Windows 8"},
      {{6, 3, 9600}, L"Windows 8.1"},
      {{10, 0, 14901}, L"Windows 10"},
      {{10, 7, 14901}, L"Windows 10"},  // the minor is not looked at from 10 on
      {{10, 0, 14902}, L"Windows 10 Creators"},
      {{10, 0, 21999}, L"Windows 10 Creators"},
      {{10, 0, 22000}, L"Windows 11"},
      {{11, 0, 21000}, L"Windows 10 Creators"},
      {{11, 0, 22000}, L"Windows 11"},
      {{6, 4, 9800}, L"Windows version unknown"},
      {{5, 3, 0}, L"Windows version unknown"},
      {{7, 0, 0}, L"Windows version unknown"},
      {{9, 0, 30000}, L"Windows version unknown"},
      {{4, 0, 1381}, L"Windows version unknown"},
      {{0, 0, 0}, L"Windows version unknown"},
  };
  for (const NameCase& c : cases) {
    g_osVersion.dwMajorVersion = c.cached.major;
    g_osVersion.dwMinorVersion = c.cached.minor;
    g_osVersion.dwBuildNumber = c.cached.build;
    EXPECT_EQ(version.GetName(), c.name) << c.cached.major << "." << c.cached.minor << "." << c.cached.build;
    // Both numbers must match: 5.0 and 5.2 are not XP.
    EXPECT_EQ(version.IsWindowsXp(), c.cached.major == 5 && c.cached.minor == 1);
  }
}

// One registry value changed on the worked system, and what its part shows.
struct RegistryCase {
  const char* name;
  const wchar_t* valueName;
  std::optional<StoredValue> value;  // nullopt: the value is missing
  const wchar_t* field;
  const wchar_t* shown;
};

const wchar_t kWorkedDiagnosis[] =
    L"gv=6.2.9200 rtl=10.0.19045 ntv=10.0.19045 reg=19045 regver=6.3 regmaj=10 ubr=3803 src=ntv ntv_agrees=1";

// The worked diagnosis with one part's value replaced: every other part stays.
std::wstring WorkedDiagnosisWith(const std::wstring& field, const std::wstring& shown) {
  std::wstring text = kWorkedDiagnosis;
  // The leading space and the "=" keep "reg" from matching inside "regver" or "regmaj"; the 2
  // skips those two characters. The first part, gv, has no space before it and cannot be replaced
  // this way.
  const size_t start = text.find(L" " + field + L"=") + field.size() + 2;
  text.replace(start, text.find(L' ', start) - start, shown);
  return text;
}

// Ten digits and the letters A to V make 32 units, or 33 with a terminator. It must stay above the
// table, which copies it during initialization in order of definition.
const std::wstring kThirtyTwoUnits = L"0123456789ABCDEFGHIJKLMNOPQRSTUV";

const RegistryCase kRegistryCases[] = {
    {"EmptyCurrentVersion", L"CurrentVersion", Text(L""), L"regver", L""},
    {"ExpandCurrentVersion", L"CurrentVersion", Text(L"6.3", REG_EXPAND_SZ), L"regver", L"n/a"},
    {"MissingCurrentVersion", L"CurrentVersion", std::nullopt, L"regver", L"n/a"},
    // 32 units fill the buffer exactly: the first 31 stay.
    {"FullCurrentVersion", L"CurrentVersion", Text(kThirtyTwoUnits, REG_SZ, false), L"regver",
     L"0123456789ABCDEFGHIJKLMNOPQRSTU"},
    {"LongCurrentVersion", L"CurrentVersion", Text(kThirtyTwoUnits), L"regver", L"n/a"},
    {"ZeroBuild", L"CurrentBuildNumber", Text(L"0"), L"reg", L"n/a"},
    {"LetterBuild", L"CurrentBuildNumber", Text(L"abc"), L"reg", L"n/a"},
    {"NegativeBuild", L"CurrentBuildNumber", Text(L"-19045"), L"reg", L"n/a"},
    {"PaddedBuild", L"CurrentBuildNumber", Text(L" 19045x"), L"reg", L"19045"},
    {"SignedBuild", L"CurrentBuildNumber", Text(L"\t+42"), L"reg", L"42"},
    {"OverflowingBuild", L"CurrentBuildNumber", Text(L"99999999999"), L"reg", L"2147483647"},
    {"ExpandBuild", L"CurrentBuildNumber", Text(L"19045", REG_EXPAND_SZ), L"reg", L"n/a"},
    {"LongBuild", L"CurrentBuildNumber", Text(L"19045" + std::wstring(40, L' ')), L"reg", L"n/a"},
    {"MissingBuild", L"CurrentBuildNumber", std::nullopt, L"reg", L"n/a"},
    {"TextMajor", L"CurrentMajorVersionNumber", Text(L"10"), L"regmaj", L"n/a"},
    // Fits four bytes but is not a DWORD.
    {"FourByteTextMajor", L"CurrentMajorVersionNumber", Text(L""), L"regmaj", L"n/a"},
    {"BinaryMajor", L"CurrentMajorVersionNumber", Bytes(REG_BINARY, {10, 0, 0, 0}), L"regmaj", L"n/a"},
    {"MissingMajor", L"CurrentMajorVersionNumber", std::nullopt, L"regmaj", L"n/a"},
    {"TextUbr", L"UBR", Text(L"3803"), L"ubr", L"0"},
    // "1" and its NUL are the four bytes 31 00 00 00.
    {"OneUnitTextUbr", L"UBR", Text(L"1"), L"ubr", L"49"},
    {"MissingUbr", L"UBR", std::nullopt, L"ubr", L"0"},
    {"AllBitsUbr", L"UBR", Dword(0xFFFFFFFF), L"ubr", L"-1"},
    // The type is not tested, and short data leaves the high bytes 0.
    {"ShortBinaryUbr", L"UBR", Bytes(REG_BINARY, {0x34, 0x12}), L"ubr", L"4660"},
    {"LongBinaryUbr", L"UBR", Bytes(REG_BINARY, {1, 0, 0, 0, 0}), L"ubr", L"0"},
};

void PrintTo(const RegistryCase& c, std::ostream* os) { *os << c.name; }

class RegistryValueCases : public WindowsVersionTest, public testing::WithParamInterface<RegistryCase> {};

TEST_P(RegistryValueCases, ShowInTheirOwnPartOnly) {
  const RegistryCase& c = GetParam();
  FakeSources s = Windows10();
  if (c.value) {
    s.values[c.valueName] = *c.value;
  } else {
    // Erased rather than emptied, so the query returns ERROR_FILE_NOT_FOUND.
    s.values.erase(c.valueName);
  }
  version.Collect(s);
  // Compares the whole text, so a bad value that disturbed another part would fail here too.
  EXPECT_EQ(version.GetDiagnostics(), WorkedDiagnosisWith(c.field, c.shown));
  // The key is closed once even when a value is absent or refused.
  EXPECT_EQ(s.keyCloses, 1);
}

INSTANTIATE_TEST_SUITE_P(Values, RegistryValueCases, testing::ValuesIn(kRegistryCases),
                         [](const testing::TestParamInfo<RegistryCase>& info) { return info.param.name; });

// A key that fails to open must be neither queried nor closed. The ntdll numbers do not depend on
// it, so src and ntv_agrees stay as in the worked example.
TEST_F(WindowsVersionTest, KeyThatDoesNotOpen) {
  FakeSources s = Windows10();
  s.keyOpens = false;
  version.Collect(s);
  EXPECT_EQ(version.GetDiagnostics(),
            L"gv=6.2.9200 rtl=10.0.19045 ntv=10.0.19045 reg=n/a regver=n/a regmaj=n/a ubr=0 src=ntv ntv_agrees=1");
  EXPECT_TRUE(s.queried.empty());
  EXPECT_EQ(s.keyCloses, 0);
}

TEST_F(WindowsVersionTest, NothingOfAnEarlierCollectionSurvives) {
  FakeSources first = Windows10();
  version.Collect(first);
  FakeSources second = WindowsXp();
  // With no values to overwrite them, leftovers of the first collection would show up as reg=19045
  // or ubr=3803.
  second.values.clear();
  version.Collect(second);
  EXPECT_EQ(version.GetDiagnostics(),
            L"gv=5.1.2600 rtl=5.1.2600 ntv=5.1.2600 reg=n/a regver=n/a regmaj=n/a ubr=0 src=rtl-ntv-below-vista "
            L"ntv_agrees=1");
  // The diagnosis prints n/a for an absent value, so the buffer itself is checked for leftover
  // text.
  EXPECT_EQ(g_osDiagnostics.regVersion[0], L'\0');
}

}  // namespace

// The same rules on the platform's own answers, from a prefix's registry.
#include "app_test_prefix.h"

namespace {

using app_test::RegDword;
using app_test::RegKey;
using app_test::RegSz;

class SystemWindowsVersion : public WindowsVersionTest {
 protected:
  // Built before SetUp and the test body, so the variable already points to the folder when
  // Collect runs. GoogleTest makes a new fixture, and so a new folder, for each test.
  app_test::TemporaryPrefix prefix;
};

TEST_F(SystemWindowsVersion, Windows10Prefix) {
  prefix.WriteRegistry(RegKey(app_test::kCurrentVersionKey) + RegDword("CurrentMajorVersionNumber", 10) +
                       RegDword("CurrentMinorVersionNumber", 0) + RegSz("CurrentBuildNumber", "19045") +
                       RegDword("UBR", 3803) + RegSz("CurrentVersion", "6.3") + RegSz("SystemRoot", "C:\\Windows"));
  version.Collect();
  // The platform has to give the same text, character for character, as the fake does in the
  // worked example.
  EXPECT_EQ(version.GetDiagnostics(), kWorkedDiagnosis);
  EXPECT_EQ(version.GetName(), L"Windows 10 Creators");
  EXPECT_EQ(g_osVersionReady, 1u);
}

TEST_F(SystemWindowsVersion, WindowsXpPrefix) {
  // Without CurrentMajorVersionNumber and with version 5.1, GetVersionEx answers 5.1.2600 here,
  // not the 6.2.9200 of the Windows 10 prefix.
  prefix.WriteRegistry(RegKey(app_test::kCurrentVersionKey) + RegSz("CurrentBuildNumber", "2600") +
                       RegSz("CurrentVersion", "5.1"));
  version.Collect();
  EXPECT_EQ(version.GetDiagnostics(),
            L"gv=5.1.2600 rtl=5.1.2600 ntv=5.1.2600 reg=2600 regver=5.1 regmaj=n/a ubr=0 src=rtl-ntv-below-vista "
            L"ntv_agrees=1");
  EXPECT_TRUE(version.IsWindowsXp());
}

TEST_F(SystemWindowsVersion, TextUbrOfFourBytesIsANumber) {
  prefix.WriteRegistry(RegKey(app_test::kCurrentVersionKey) + RegDword("CurrentMajorVersionNumber", 10) +
                       RegSz("CurrentBuildNumber", "19045") + RegSz("UBR", "1") + RegSz("CurrentVersion", "6.3"));
  version.Collect();
  EXPECT_EQ(version.GetDiagnostics(), WorkedDiagnosisWith(L"ubr", L"49"));
}

}  // namespace
