#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CommandLineParser.h"
#include "LauncherUtils.h"
#include "app_test_prefix.h"

namespace {

using app_test::RegHex;
using app_test::RegKey;
using app_test::RegSz;
using app_test::Utf16LeWithNul;

// One instance lives for the whole process, so nothing it might remember is reset between tests.
LauncherUtils& Utils() { return LauncherUtils::GetInstance(); }

std::string SystemRoot(const std::string& root) {
  return RegKey(app_test::kCurrentVersionKey) + RegSz("SystemRoot", root);
}

TEST(SystemDrive, ComesFromTheSystemDirectory) {
  struct Case {
    const char* registry;  // nullptr: no system.reg at all
    const wchar_t* drive;
  };
  // 3 + 300 units exceed the 260 the directory may take, so the drive falls back to C: although
  // the text starts with D:.
  const std::string longRoot = "D:\\" + std::string(300, 'w');
  // These strings are kept as named locals because the table stores only pointers into them.
  const std::string dRoot = SystemRoot("D:\\Windows");
  const std::string lowerRoot = SystemRoot("d:\\WINDOWS");
  const std::string tooLong = SystemRoot(longRoot);
  const std::string noDrive = SystemRoot("\\Windows");
  const Case cases[] = {
      {dRoot.c_str(), L"D:"},
      {lowerRoot.c_str(), L"d:"},  // the letter keeps its case
      {nullptr, L"C:"},            // no SystemRoot: C:\Windows\system32
      {tooLong.c_str(), L"C:"},    // the directory does not fit 260 units
      {noDrive.c_str(), L"C:"},    // nothing before the first backslash
  };
  for (const Case& c : cases) {
    // A new prefix per case keeps one case's registry out of the next, which matters most for the
    // case with no file.
    app_test::TemporaryPrefix prefix;
    if (c.registry != nullptr) prefix.WriteRegistry(c.registry);
    EXPECT_EQ(Utils().GetSystemDrive(), c.drive) << (c.registry ? c.registry : "no system.reg");
  }
}

TEST(ImprovementProgramConsent, OnlyTheExactWordTrue) {
  struct Case {
    std::string value;  // the value line; empty: no value
    bool joined;
  };
  const Case cases[] = {
      {RegSz("joinedimprovementprogram", "true"), true},
      {RegHex("joinedimprovementprogram", 2, Utf16LeWithNul("true")), true},  // REG_EXPAND_SZ
      {RegHex("joinedimprovementprogram", 7, {'t', 0, 'r', 0, 'u', 0, 'e', 0, 0, 0, 0, 0}), true},  // REG_MULTI_SZ
      // Data of any type are read as UTF-16 text up to the first NUL.
      {"\"joinedimprovementprogram\"=hex:74,00,72,00,75,00,65,00\n", true},      // REG_BINARY
      {RegHex("joinedimprovementprogram", 11, {'t', 0, 'r', 0, 'u', 0, 'e', 0}), true},  // REG_QWORD
      {RegHex("joinedimprovementprogram", 3, Utf16LeWithNul("true")), true},       // REG_BINARY, NUL kept
      {"\"joinedimprovementprogram\"=dword:00000001\n", false},
      {RegSz("joinedimprovementprogram", "True"), false},
      {RegSz("joinedimprovementprogram", "TRUE"), false},
      {RegSz("joinedimprovementprogram", "true "), false},
      {RegSz("joinedimprovementprogram", " true"), false},
      {RegSz("joinedimprovementprogram", "1"), false},
      {RegSz("joinedimprovementprogram", ""), false},
      {RegSz("otherValue", "true"), false},
      // More than 1024 units does not fit the buffer: the query fails.
      {RegSz("joinedimprovementprogram", "true" + std::string(1100, ' ')), false},
  };
  for (const Case& c : cases) {
    app_test::TemporaryPrefix prefix;
    prefix.WriteRegistry(RegKey(app_test::kProductKey) + c.value);
    EXPECT_EQ(Utils().IsJoinedImprovementProgram(), c.joined) << c.value;
  }
}

TEST(ImprovementProgramConsent, MissingKeyOrRegistryMeansNo) {
  app_test::TemporaryPrefix prefix;
  EXPECT_FALSE(Utils().IsJoinedImprovementProgram());
  // The value is right but sits under a different key from the one the launcher reads, so the
  // answer stays no.
  prefix.WriteRegistry(RegKey("SOFTWARE\\Quarnel") + RegSz("joinedimprovementprogram", "true"));
  EXPECT_FALSE(Utils().IsJoinedImprovementProgram());
}

TEST(MachineRegistryString, ReadsTextUpToItsNul) {
  app_test::TemporaryPrefix prefix;
  std::vector<uint8_t> twoStrings = Utf16LeWithNul("first");
  const std::vector<uint8_t> second = Utf16LeWithNul("second");
  // The data now holds "first", NUL, "second", NUL, and reading must stop at the first NUL even
  // though the value is longer.
  twoStrings.insert(twoStrings.end(), second.begin(), second.end());
  prefix.WriteRegistry(RegKey(app_test::kProductKey) + RegSz("text", "D:\\Main App") + RegHex("multi", 7, twoStrings));
  EXPECT_EQ(Utils().ReadMachineRegistryString(L"text"), L"D:\\Main App");
  EXPECT_EQ(Utils().ReadMachineRegistryString(L"multi"), L"first");
  // A missing value gives an empty string, so callers cannot tell it from an empty one.
  EXPECT_EQ(Utils().ReadMachineRegistryString(L"missing"), L"");
}

TEST(LauncherVersion, IsFixed) {
  EXPECT_EQ(Utils().GetVersion(), L"26.5.16.0");
  EXPECT_EQ(Utils().GetVersion(), L"26.5.16.0");
}

TEST(FileExists, FilesAndFoldersButNotMissingPaths) {
  app_test::TemporaryPrefix prefix;
  std::filesystem::create_directories(prefix.Root() / "drive_c" / "Quarnel");
  std::ofstream(prefix.Root() / "drive_c" / "Quarnel" / "LauncherNeverRan.flag") << "";
  EXPECT_TRUE(Utils().FileExists(L"C:\\Quarnel\\LauncherNeverRan.flag"));
  // A folder counts as existing too, so a true answer does not promise a regular file.
  EXPECT_TRUE(Utils().FileExists(L"C:\\Quarnel"));
  EXPECT_FALSE(Utils().FileExists(L"C:\\Quarnel\\Missing.flag"));
  EXPECT_FALSE(Utils().FileExists(L"C:\\Missing\\LauncherNeverRan.flag"));
}

TEST(ToWide, OneUnitPerByte) {
  EXPECT_EQ(Utils().ToWide("Quarnel"), L"Quarnel");
  EXPECT_EQ(Utils().ToWide("Quarnel").size(), 7u);
  // Each byte becomes the unit with the same number, with no UTF-8 decoding. E9 must give 0x00E9;
  // a signed char widened directly would turn into a different, sign-extended value.
  EXPECT_EQ(Utils().ToWide(std::string("a\xE9\xFF", 3)), (std::wstring{L'a', 0x00E9, 0x00FF}));
  EXPECT_EQ(Utils().ToWide(""), L"");
}

TEST(ApplicationId, BuildsTheSerialSwitch) {
  EXPECT_TRUE(IsMainBrand());
  EXPECT_EQ(GetAppId(), L"vqlt");
  EXPECT_EQ(ToUpperCopy(L"vqlt"), L"VQLT");
  // Built as "/" + "VQLT" + "SERIAL" from the application id, so a change to the id changes the
  // accepted switch.
  EXPECT_EQ(SerialSwitch, L"/VQLTSERIAL");
  // Only a to z change.
  EXPECT_EQ(ToUpperCopy(std::wstring{L'a', L'Z', L'0', L'{', 0x00E9, 0x0101}),
            (std::wstring{L'A', L'Z', L'0', L'{', 0x00E9, 0x0101}));
}

}  // namespace
