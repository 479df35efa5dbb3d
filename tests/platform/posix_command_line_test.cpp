/*
 * Checks the conversion between an argument list and a Windows command line in both directions,
 * then the calls that report the running program: its command line, its file name and its module
 * handles. The conversion tests are pure text in and out. The later ones use process-wide state,
 * since RecordArguments sets what GetCommandLineW returns and GetModuleFileNameW adds to the
 * answers that ExecutablePathAnswers lists.
 */
#include <unistd.h>
#include <windows.h>

#include <string>
#include <vector>

#include "command_line.h"
#include "module.h"
#include "posix_test_support.h"
#include "text.h"

namespace posix_test {
namespace {

using Args = std::vector<std::wstring>;

TEST(CommandLine, JoinAndSplitTable) {
  const struct {
    Args argv;
    std::wstring line;
  } cases[] = {
      {{L"/opt/app/Launcher"}, L"/opt/app/Launcher"},
      {{L"/opt/my app/Launcher", L"-x"}, L"\"/opt/my app/Launcher\" -x"},
      {{L"L", L"two words", L"tab\there"}, L"L \"two words\" \"tab\there\""},
      {{L"L", L""}, L"L \"\""},
      {{L"L", L"", L"x"}, L"L \"\" x"},
      {{L"L", L"say \"hi\""}, L"L \"say \\\"hi\\\"\""},
      {{L"L", L"a\\\"b"}, L"L \"a\\\\\\\"b\""},
      {{L"L", L"C:\\Main App\\"}, L"L \"C:\\Main App\\\\\""},
      {{L"L", L"C:\\plain\\"}, L"L C:\\plain\\"},
      {{L"L", L"/VELTROPATH", L"D:\\Main App\\Main.exe"}, L"L /VELTROPATH \"D:\\Main App\\Main.exe\""},
      {{L"L", L"\\\\server\\share"}, L"L \\\\server\\share"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::WideToUtf8(c.line));
    EXPECT_EQ(platform::JoinCommandLine(c.argv), c.line);
    EXPECT_EQ(platform::SplitCommandLine(c.line), c.argv);
  }
}

TEST(CommandLine, SplittingRulesOfWindows) {
  // These lines are only split, because joining the result would spell them differently. In a\\"b
  // c" the two backslashes give one and the quote opens a quoted part, so the argument is a\b c.
  // Three backslashes with no quote after them stay three.
  const struct {
    std::wstring line;
    Args argv;
  } cases[] = {
      {L"", {}},
      {L"\"C:\\Program Files\\a.exe\" b", {L"C:\\Program Files\\a.exe", L"b"}},
      // The program name knows no escapes.
      {L"C:\\a\\\"b c", {L"C:\\a\\\"b", L"c"}},
      {L"p a\\\\\\b", {L"p", L"a\\\\\\b"}},
      {L"p a\\\\\"b c\" d", {L"p", L"a\\b c", L"d"}},
      {L"p \"a\"\"b\"", {L"p", L"a\"b"}},
      {L"p   x\t\ty  ", {L"p", L"x", L"y"}},
      {L"p ab\"c d\"e", {L"p", L"abc de"}},
      {L"p \"unterminated arg", {L"p", L"unterminated arg"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::WideToUtf8(c.line));
    EXPECT_EQ(platform::SplitCommandLine(c.line), c.argv);
  }
  // SplitArguments has no program name to set apart, so its first word follows the ordinary rules.
  // The parentheses around Args keep the macro from splitting at the comma inside the braces.
  EXPECT_EQ(platform::SplitArguments(L"\"a b\" c"), (Args{L"a b", L"c"}));
  // ArgumentsText returns the tail as written, quotes included, without the program name and the
  // spaces after it.
  EXPECT_EQ(platform::ArgumentsText(L"\"C:\\a b\\L.exe\"   /x \"y\""), L"/x \"y\"");
  EXPECT_EQ(platform::ArgumentsText(L"L.exe"), L"");
}

TEST(CommandLine, RecordedArgumentsAndInvalidBytes) {
  // The literal is split after \xff because a hex escape takes in every hex digit that follows,
  // here 1 and 2. The stray byte has to come back as U+FFFD.
  const char* argv[] = {"/opt/app/Launcher", "/VQLTSERIAL", "AB\xff" "12", "caf\xc3\xa9 x"};
  platform::RecordArguments(4, argv);
  const std::wstring expected = L"/opt/app/Launcher /VQLTSERIAL AB\xfffd" L"12 \"caf\u00e9 x\"";
  const LPWSTR line = GetCommandLineW();
  EXPECT_EQ(std::wstring(line), expected);
  EXPECT_EQ(GetCommandLineW(), line);  // stable
}

TEST(Module, FileNameIsTheExecutablesHostPath) {
  char exe[4096] = {};
  // readlink writes no NUL, so the buffer starts zeroed and its last byte is held back.
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  const std::wstring expected = platform::Utf8ToWide(exe);

  WCHAR buffer[MAX_PATH] = {};
  EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, MAX_PATH), expected.size());
  EXPECT_EQ(std::wstring(buffer), expected);
  EXPECT_EQ(GetModuleFileNameW(GetModuleHandleW(nullptr), buffer, MAX_PATH), expected.size());

  // Too small: truncated with its NUL, the size returned.
  WCHAR small[5];
  SetLastError(0);
  EXPECT_EQ(GetModuleFileNameW(nullptr, small, 5), 5u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::wstring(small), expected.substr(0, 4));
  // The cut answer is remembered as a name of the module, after the whole
  // path; a buffer of one unit gives an empty text, which names nothing.
  WCHAR one[1];
  EXPECT_EQ(GetModuleFileNameW(nullptr, one, 1), 1u);
  // The whole path was answered twice but is listed once. The comparison is exact, so an answer of
  // another length given earlier in the process would also show up here.
  EXPECT_EQ(platform::ExecutablePathAnswers(), (std::vector<std::wstring>{expected, expected.substr(0, 4)}));
}

TEST(Module, NtdllExportsAndMissingNames) {
  EXPECT_NE(GetModuleHandleW(nullptr), nullptr);
  for (const char* name : {"ntdll", "NTDLL", "ntdll.dll", "NtDll.DLL"}) {
    EXPECT_NE(GetModuleHandleA(name), nullptr) << name;
  }
  EXPECT_EQ(GetModuleHandleA("ntdll"), GetModuleHandleW(L"ntdll.dll"));
  const HMODULE ntdll = GetModuleHandleA("ntdll");
  EXPECT_NE(GetProcAddress(ntdll, "RtlGetVersion"), nullptr);
  EXPECT_NE(GetProcAddress(ntdll, "RtlGetNtVersionNumbers"), nullptr);
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(ntdll, "RtlGetVersionX"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  // The error expected next differs from the one just checked, so a stale code cannot pass for it.
  EXPECT_EQ(GetModuleHandleA("kernel32"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

}  // namespace
}  // namespace posix_test
