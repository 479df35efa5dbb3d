#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "own_environment.h"
#include "posix_test_support.h"
#include "shell_execute.h"

namespace posix_test {
namespace {

using Strings = std::vector<std::string>;

// A stand-in program that records how it was called: its own name and its
// arguments, NUL-separated, into the FIFO named by the environment.
const char kRecorder[] = "#!/bin/bash\nprintf '%s\\0' \"$0\" \"$@\" > \"$POSIX_TEST_RECORD\"\n";

// Behaves as pkexec does once authorised: no descriptor above 2 survives
// into the program it executes.
const char kPkexecStandIn[] =
    "#!/bin/bash\n"
    "for fd in $(ls /proc/$$/fd); do [ \"$fd\" -gt 2 ] && [ \"$fd\" -lt 255 ] && eval \"exec $fd>&-\"; done\n"
    "exec \"$@\"\n";

// Every successful start of the recorder should be followed by one WaitForRecord: opening a FIFO
// for writing blocks until a reader opens it, so the script waits there and its record cannot be
// missed, however early it starts.
class ShellExecution : public PrefixTest {
 protected:
  void SetUp() override {
    PrefixTest::SetUp();
    // The base class only chooses the prefix path, and mkdir makes one level at a time, so the
    // folders are created from the outside in.
    mkdir(prefix_.c_str(), 0755);
    mkdir((prefix_ + "/drive_c").c_str(), 0755);
    mkdir((prefix_ + "/drive_c/Quarnel").c_str(), 0755);
    program_ = prefix_ + "/drive_c/Quarnel/Quarnel.exe";
    WriteFile(program_, kRecorder, 0755);
    fifo_ = root_ + "/record";
    ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
    setenv("POSIX_TEST_RECORD", fifo_.c_str(), 1);
    bin_ = root_ + "/bin";
    mkdir(bin_.c_str(), 0755);
    // Copied into a string before setenv runs, because the pointer from getenv may not survive a
    // change to the variable.
    savedPath_ = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    // The test folder goes in front so its scripts win over installed programs, while the old
    // entries stay so the scripts can still find tools such as ls.
    setenv("PATH", (bin_ + ":" + savedPath_).c_str(), 1);
  }
  void TearDown() override {
    // Drops the forced elevation state, which would otherwise carry over into later tests in this
    // process.
    platform::SetElevatedForTesting(std::nullopt);
    setenv("PATH", savedPath_.c_str(), 1);
    unsetenv("POSIX_TEST_RECORD");
    // Runs last because it deletes root_, which holds the FIFO and the script folder.
    PrefixTest::TearDown();
  }

  void AddToPath(const std::string& name, const std::string& script) { WriteFile(bin_ + "/" + name, script, 0755); }

  // Waits for the started program's record (the program writes it once).
  Strings WaitForRecord() {
    // Opening without blocking returns at once even if no writer exists yet; a blocking open would
    // hang for good when the program never started.
    const int fd = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    std::string bytes;
    while (true) {
      pollfd p{fd, POLLIN, 0};
      const int ready = poll(&p, 1, 20000);  // a safety limit, never the expected path
      if (ready <= 0) {
        ADD_FAILURE() << "the started program wrote no record";
        break;
      }
      char buffer[4096];
      // The bytes may arrive in several pieces. A result of 0 means the writer has closed the FIFO
      // and the record is complete, while EAGAIN means there is nothing to read yet and polling
      // goes on.
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n > 0) {
        bytes.append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EAGAIN) {
        break;
      }
    }
    close(fd);
    Strings record;
    size_t start = 0;
    // Each argument ends with its own NUL, so "a\0\0b\0" gives "a", "" and "b". Empty arguments
    // survive, which splitting on blanks would lose.
    while (start < bytes.size()) {
      const size_t end = bytes.find('\0', start);
      record.push_back(bytes.substr(start, end - start));
      start = end + 1;
    }
    return record;
  }

  static BOOL Run(const wchar_t* verb, const wchar_t* file, const wchar_t* parameters, SHELLEXECUTEINFOW& info) {
    // Clearing the structure first means a handle or result left from an earlier call cannot pass
    // for output of this one.
    info = SHELLEXECUTEINFOW{};
    info.cbSize = sizeof info;
    // Asks for the process handle in hProcess; on success the caller must close it.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = verb;
    info.lpFile = file;
    info.lpParameters = parameters;
    info.nShow = SW_SHOW;
    return ShellExecuteExW(&info);
  }

  // With no children at all, waitpid returns -1 with ECHILD. A child still running would give 0
  // and an unreaped one its process id, so both fail here.
  static void ExpectNoChildLeft() {
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
  }

  std::string program_, fifo_, bin_, savedPath_;
};

TEST_F(ShellExecution, ParametersAreSplitWithTheWindowsRules) {
  // In the fourth case, two backslashes before a quote become one and the quote opens a quoted
  // part, giving a\b c; the pair "" gives an empty argument, and \" gives a plain quote. The fifth
  // case holds shell syntax that must arrive as ordinary text, split only at blanks.
  const struct {
    const wchar_t* parameters;
    Strings arguments;
  } cases[] = {
      {L"", {}},
      {L" /VQLTSERIAL AB12", {"/VQLTSERIAL", "AB12"}},
      {L"/VELTROPATH \"D:\\Main App\\Main.exe\"", {"/VELTROPATH", "D:\\Main App\\Main.exe"}},
      {L"a\\\\\"b c\" \"\" x\\\"y", {"a\\b c", "", "x\"y"}},
      {L"$(touch pwned) `id` ; | & *", {"$(touch", "pwned)", "`id`", ";", "|", "&", "*"}},
      {L"caf\u00e9 \xd83d\xde00", {"caf\xc3\xa9", "\xf0\x9f\x98\x80"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    SHELLEXECUTEINFOW info;
    ASSERT_TRUE(Run(L"runas", L"C:\\Quarnel\\Quarnel.exe", c.parameters, info));  // tests run as root
    // By the Windows convention, values above 32 in hInstApp mean success and lower ones are error
    // codes.
    EXPECT_GT(reinterpret_cast<ULONG_PTR>(info.hInstApp), 32u);
    ASSERT_NE(info.hProcess, nullptr);
    // Closed before the record is read, so the program must keep running without its handle.
    EXPECT_TRUE(CloseHandle(info.hProcess));
    // The script's own name comes first in the record, and it must be the host path that the drive
    // C path maps to.
    Strings expected = {program_};
    expected.insert(expected.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(WaitForRecord(), expected);
    ExpectNoChildLeft();
  }
  // Had a shell expanded $(touch pwned), the file could have appeared in the working directory.
  EXPECT_FALSE(PathExists("pwned"));
}

// The file a Windows path names on the machine: ".." stops at the drive's
// root, and a path rooted without a drive is on the current (system) drive.
TEST_F(ShellExecution, WindowsPathsNameTheFileOfTheMachine) {
  for (const wchar_t* file : {L"C:\\..\\..\\Quarnel\\Quarnel.exe", L"\\Quarnel\\Quarnel.exe"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(file)));
    SHELLEXECUTEINFOW info;
    ASSERT_TRUE(Run(L"runas", file, L"x", info));
    EXPECT_TRUE(CloseHandle(info.hProcess));
    EXPECT_EQ(WaitForRecord(), (Strings{program_, "x"}));
    ExpectNoChildLeft();
  }
}

// Variables set for this process's own libraries stay in this process: the
// started program sees the user's environment, a value the user set included.
TEST_F(ShellExecution, OwnEnvironmentSettingsStayInThisProcess) {
  WriteFile(program_,
            "#!/bin/bash\nprintf '%s\\0' \"${POSIX_TEST_OWN-unset}\" \"${POSIX_TEST_USERS-unset}\" "
            "> \"$POSIX_TEST_RECORD\"\n",
            0755);
  setenv("POSIX_TEST_USERS", "the user's", 1);
  platform::SetOwnEnvironmentDefault("POSIX_TEST_OWN", "ours");
  platform::SetOwnEnvironmentDefault("POSIX_TEST_USERS", "ours");
  EXPECT_STREQ(std::getenv("POSIX_TEST_OWN"), "ours");
  EXPECT_STREQ(std::getenv("POSIX_TEST_USERS"), "the user's");
  SHELLEXECUTEINFOW info;
  ASSERT_TRUE(Run(L"runas", L"C:\\Quarnel\\Quarnel.exe", L"", info));  // tests run as root
  EXPECT_EQ(WaitForRecord(), (Strings{"unset", "the user's"}));
  if (info.hProcess) CloseHandle(info.hProcess);
  unsetenv("POSIX_TEST_OWN");
  unsetenv("POSIX_TEST_USERS");
}

TEST_F(ShellExecution, FilesThatCannotBeStarted) {
  WriteFile(prefix_ + "/drive_c/Quarnel/plain.txt", "not a program", 0644);
  mkdir((prefix_ + "/drive_c/Quarnel/folder").c_str(), 0755);
  // A missing file in an existing folder and a missing folder give different errors. plain.txt
  // exists but has no execute bit, so it is refused like the folder.
  const struct {
    const wchar_t* file;
    DWORD error;
  } cases[] = {
      {L"C:\\Quarnel\\Missing.exe", ERROR_FILE_NOT_FOUND},
      {L"C:\\NoFolder\\Quarnel.exe", ERROR_PATH_NOT_FOUND},
      {L"C:\\Quarnel\\plain.txt", ERROR_ACCESS_DENIED},
      {L"C:\\Quarnel\\folder", ERROR_ACCESS_DENIED},
      {L"no-such-program-anywhere", ERROR_FILE_NOT_FOUND},
      {L"", ERROR_FILE_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.file)));
    SHELLEXECUTEINFOW info;
    SetLastError(0);
    EXPECT_FALSE(Run(L"runas", c.file, L"", info));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(info.hProcess, nullptr);
    EXPECT_LE(reinterpret_cast<ULONG_PTR>(info.hInstApp), 32u);
    // ShellExecuteW has no structure to fill, so the same failure must show in its return value
    // alone.
    EXPECT_LE(reinterpret_cast<ULONG_PTR>(ShellExecuteW(nullptr, L"runas", c.file, L"", nullptr, SW_SHOW)), 32u);
  }
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(ShellExecuteW(nullptr, L"runas", L"C:\\Quarnel\\Missing.exe", nullptr,
                                                       nullptr, SW_SHOW)),
            static_cast<ULONG_PTR>(SE_ERR_FNF));
  // A failed start must clean up after itself as well.
  ExpectNoChildLeft();
}

TEST_F(ShellExecution, BareNamesAreSearchedOnThePath) {
  AddToPath("recorder", kRecorder);
  EXPECT_GT(reinterpret_cast<ULONG_PTR>(ShellExecuteW(nullptr, L"runas", L"recorder", L"x y", nullptr, SW_SHOW)),
            32u);
  // The recorded name is the full path, which proves the program was found in the test folder on
  // PATH.
  EXPECT_EQ(WaitForRecord(), (Strings{bin_ + "/recorder", "x", "y"}));
}

TEST_F(ShellExecution, RunasElevatesThroughPkexecWhenNotRoot) {
  // Forces the path for an ordinary user even when the tests run as root.
  platform::SetElevatedForTesting(false);
  AddToPath("pkexec", kPkexecStandIn);
  SHELLEXECUTEINFOW info;
  ASSERT_TRUE(Run(L"runas", L"C:\\Quarnel\\Quarnel.exe", L"/VQLTSERIAL \"A B\"", info));
  EXPECT_TRUE(CloseHandle(info.hProcess));
  // The replacement ends by executing its arguments, so the record names the program itself and
  // not pkexec. "A B" must still be one argument after this extra step.
  EXPECT_EQ(WaitForRecord(), (Strings{program_, "/VQLTSERIAL", "A B"}));
  ExpectNoChildLeft();
}

TEST_F(ShellExecution, RefusedElevationIsCancelled) {
  platform::SetElevatedForTesting(false);
  // These are the exit codes pkexec uses when the dialog is dismissed or authorisation fails. Both
  // must read as a cancelled start, and each round overwrites the script from the one before.
  for (const char* exitCode : {"126", "127"}) {
    AddToPath("pkexec", std::string("#!/bin/bash\nexit ") + exitCode + "\n");
    SHELLEXECUTEINFOW info;
    SetLastError(0);
    EXPECT_FALSE(Run(L"runas", L"C:\\Quarnel\\Quarnel.exe", L"", info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANCELLED));
    EXPECT_EQ(info.hProcess, nullptr);
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(info.hInstApp), static_cast<ULONG_PTR>(SE_ERR_ACCESSDENIED));
  }
  ExpectNoChildLeft();
}

TEST_F(ShellExecution, OpenHandsTheAddressToXdgOpen) {
  AddToPath("xdg-open", kRecorder);
  // The file has to exist, since opening a missing drive path fails, as the last check shows.
  WriteFile(prefix_ + "/drive_c/Quarnel/readme.txt", "x", 0644);
  const struct {
    const wchar_t* file;
    std::string handed;
  } cases[] = {
      {L"https://support.example/hc/en-us/?utm_source=vqlt&a=b", "https://support.example/hc/en-us/?utm_source=vqlt&a=b"},
      {L"C:\\Quarnel\\readme.txt", prefix_ + "/drive_c/Quarnel/readme.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_GT(reinterpret_cast<ULONG_PTR>(ShellExecuteW(nullptr, L"open", c.file, nullptr, nullptr, SW_SHOW)), 32u);
    EXPECT_EQ(WaitForRecord(), (Strings{bin_ + "/xdg-open", c.handed}));
  }
  // A null verb must act like "open".
  EXPECT_GT(reinterpret_cast<ULONG_PTR>(ShellExecuteW(nullptr, nullptr, cases[0].file, nullptr, nullptr, SW_SHOW)),
            32u);
  EXPECT_EQ(WaitForRecord(), (Strings{bin_ + "/xdg-open", cases[0].handed}));
  SetLastError(0);
  EXPECT_LE(reinterpret_cast<ULONG_PTR>(ShellExecuteW(nullptr, L"open", L"C:\\Quarnel\\none.txt", nullptr, nullptr,
                                                       SW_SHOW)),
            32u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// The address of a local variable was never handed out as a handle, so closing it must fail with
// an error.
TEST(ProcessHandles, CloseOnlyWhatIsOpen) {
  SetLastError(0);
  int notAHandle = 0;
  EXPECT_FALSE(CloseHandle(&notAHandle));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
}  // namespace posix_test
