/*
 * Checks how the machine's prefix folder is found and filled, and how Windows paths become host
 * paths inside it. MachinePrefix is asked under different environments and the folder is then
 * inspected on disk. HostPathFromWindows is compared with a table of paths and then tried with
 * another system drive and another current folder. The environment and the current folder belong
 * to the whole process, so the tests that change them put them back.
 */
#include <platform_paths.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "posix_test_support.h"
#include "prefix.h"
#include "registry.h"

namespace posix_test {
namespace {

using PrefixCreation = PrefixTest;

TEST_F(PrefixCreation, MissingPrefixIsCreatedWithTheDefaults) {
  ASSERT_FALSE(PathExists(prefix_));
  // This call is also what creates the folder; the checks below look at what it left behind.
  EXPECT_EQ(platform::MachinePrefix(), prefix_);

  struct stat st;
  ASSERT_EQ(stat((prefix_ + "/drive_c").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(ReadFile(prefix_ + "/system.reg"), platform::DefaultSystemRegistry());

  const std::wstring key = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
  // Reading the defaults back through the registry reader shows that the text just written also
  // parses.
  EXPECT_EQ(platform::ReadMachineDword(key, L"CurrentMajorVersionNumber"), 10u);
  EXPECT_EQ(platform::ReadMachineDword(key, L"CurrentMinorVersionNumber"), 0u);
  EXPECT_EQ(platform::ReadMachineDword(key, L"UBR"), 3803u);
  EXPECT_EQ(platform::ReadMachineString(key, L"CurrentBuildNumber"), L"19045");
  EXPECT_EQ(platform::ReadMachineString(key, L"CurrentVersion"), L"6.3");
  EXPECT_EQ(platform::ReadMachineString(key, L"SystemRoot"), L"C:\\Windows");
}

TEST_F(PrefixCreation, ExistingPrefixIsNeverChanged) {
  // A prefix without a registry or drives stays exactly so.
  ASSERT_EQ(mkdir(prefix_.c_str(), 0755), 0);
  // Creation depends on the prefix folder itself being absent. Once it exists, neither finding it
  // nor mapping a path into it may add the missing pieces.
  platform::MachinePrefix();
  HostPathFromWindows(L"C:\\x");
  EXPECT_FALSE(PathExists(prefix_ + "/system.reg"));
  EXPECT_FALSE(PathExists(prefix_ + "/drive_c"));

  WriteRegistry("REGEDIT4\n");
  platform::MachinePrefix();
  EXPECT_EQ(ReadFile(prefix_ + "/system.reg"), "REGEDIT4\n");
}

// Each step removes the variable that won the step before, which shows the order: the prefix
// variable as it stands, then XDG_DATA_HOME plus the folder name, then HOME plus .local/share and
// the folder name.
TEST_F(PrefixCreation, ResolvedFromTheEnvironmentOnEveryCall) {
  const std::string other = root_ + "/other";
  setenv(POSIX_TEST_PREFIX_ENV, other.c_str(), 1);
  EXPECT_EQ(platform::MachinePrefix(), other);

  unsetenv(POSIX_TEST_PREFIX_ENV);
  // Kept as a copy, because the pointer from getenv may not stay valid across a later setenv.
  const std::string savedXdg = std::getenv("XDG_DATA_HOME");
  setenv("XDG_DATA_HOME", root_.c_str(), 1);
  EXPECT_EQ(platform::MachinePrefix(), root_ + "/" + POSIX_TEST_PREFIX_DIR);

  unsetenv("XDG_DATA_HOME");
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", root_.c_str(), 1);
  EXPECT_EQ(platform::MachinePrefix(), root_ + "/.local/share/" + POSIX_TEST_PREFIX_DIR);
  EXPECT_TRUE(PathExists(root_ + "/.local/share/" POSIX_TEST_PREFIX_DIR "/system.reg"));

  setenv("HOME", savedHome.c_str(), 1);
  setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
}

using WindowsPathMapping = PrefixTest;

TEST_F(WindowsPathMapping, DriveLettersAndRelativePaths) {
  // The drive letter is lowered but the names keep their case. In
  // C:\Quarnel\.\logs\..\..\Quarnel.exe the dot is dropped, the first .. removes logs and the
  // second removes Quarnel, leaving drive_c/Quarnel.exe. A relative path keeps its leading ..
  // because it has no drive root to stop at.
  const struct {
    std::wstring windows;
    std::string host;  // "<p>" stands for the prefix
  } cases[] = {
      {L"C:\\Quarnel\\flag.txt", "<p>/drive_c/Quarnel/flag.txt"},
      {L"c:\\Quarnel\\Flag.TXT", "<p>/drive_c/Quarnel/Flag.TXT"},
      {L"D:\\Windows\\system32", "<p>/drive_d/Windows/system32"},
      {L"z:/mixed\\separators", "<p>/drive_z/mixed/separators"},
      {L"C:\\", "<p>/drive_c/"},
      {L"C:", "<p>/drive_c"},
      {L"C:file.txt", "<p>/drive_c/file.txt"},
      {L"logs\\today.log", "logs/today.log"},
      {L"..\\up", "../up"},
      // ".." never climbs above the drive's root.
      {L"C:\\..\\..\\x", "<p>/drive_c/x"},
      {L"C:\\Quarnel\\.\\logs\\..\\..\\Quarnel.exe", "<p>/drive_c/Quarnel.exe"},
      {L"D:..\\x", "<p>/drive_d/x"},
      {L"C:\\a\\\\b\\", "<p>/drive_c/a/b/"},
      // Rooted without a drive: the current drive, here the system drive.
      {L"\\Quarnel\\x.exe", "<p>/drive_c/Quarnel/x.exe"},
      {L"/usr/bin/env", "<p>/drive_c/usr/bin/env"},
      {L"\\..\\x", "<p>/drive_c/x"},
      {L"\\\\server\\share", "//server/share"},
      {L"C:\\caf\u00e9", "<p>/drive_c/caf\xc3\xa9"},
  };
  for (const auto& c : cases) {
    std::string expected = c.host;
    // rfind with position 0 tests for a leading "<p>", which is three characters long. Rows
    // without it, the relative and server paths, are compared as written.
    if (expected.rfind("<p>", 0) == 0) expected = prefix_ + expected.substr(3);
    EXPECT_EQ(HostPathFromWindows(c.windows), expected);
  }
}

TEST_F(WindowsPathMapping, RootedPathsAreOnTheCurrentDrive) {
  WriteRegistry(
      "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion]\n"
      "\"SystemRoot\"=\"E:\\\\Windows\"\n");
  // With the current folder on no drive, the drive of SystemRoot decides, here E.
  EXPECT_EQ(HostPathFromWindows(L"\\Quarnel\\x.exe"), prefix_ + "/drive_e/Quarnel/x.exe");

  // A current folder on a drive makes that drive the current one.
  const std::string folder = prefix_ + "/drive_d/work";
  mkdir((prefix_ + "/drive_d").c_str(), 0755);
  mkdir(folder.c_str(), 0755);
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  // The result is kept and the folder restored before the comparison, so a mismatch cannot leave
  // later tests in the wrong folder. D has to win although SystemRoot still names E.
  const std::string onD = HostPathFromWindows(L"\\Quarnel\\x.exe");
  ASSERT_EQ(chdir(saved), 0);
  EXPECT_EQ(onD, prefix_ + "/drive_d/Quarnel/x.exe");
}

}  // namespace
}  // namespace posix_test
