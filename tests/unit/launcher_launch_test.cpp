// LaunchVeltro: the file and parameters handed to the shell, the process it
// starts with the launcher's own arguments, the record that tells the
// outcome, and the quit message that ends the run in every case.
#include "launcher_test_support.h"

namespace launcher_test {
namespace {

// A record is this text, the file, one blank, the parameters and the closing bracket. The blank is
// there even without parameters, giving "Quarnel.exe ]."; parameters bring their own leading
// blank, so two appear.
const std::string kLaunched = "Exiting now... Just launched Veltro through command line [";
const std::string kNotLaunched = "Could not launch Veltro through command line [";

class LauncherLaunch : public LauncherTest {
 protected:
  // The handle the shell handed back must already be closed.
  static void ExpectClosed(HANDLE process) {
    ASSERT_NE(process, nullptr);
    // Clears any earlier error, so that the code checked below can only come from this
    // CloseHandle.
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(process));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  }

  static void ExpectShellRecord(const ShellCall& call, const std::wstring& file, const std::wstring& parameters) {
    EXPECT_EQ(call.cbSize, sizeof(SHELLEXECUTEINFOW));
    // This flag makes the shell hand back a process handle, which the launcher then has to close;
    // ExpectClosed checks that it did.
    EXPECT_EQ(call.fMask, static_cast<ULONG>(SEE_MASK_NOCLOSEPROCESS));
    EXPECT_EQ(call.hwnd, nullptr);
    EXPECT_EQ(call.verb, std::wstring(L"runas"));
    EXPECT_EQ(call.file, file);
    EXPECT_EQ(call.parameters, parameters);  // present even when empty
    // An absent string is not the same as an empty one: the directory must be null, while the
    // parameters are passed even when they are empty.
    EXPECT_EQ(call.directory, std::nullopt);
    EXPECT_EQ(call.nShow, SW_SHOW);
    EXPECT_EQ(call.hInstApp, nullptr);
    EXPECT_EQ(call.idList, nullptr);
    EXPECT_EQ(call.className, std::nullopt);
    EXPECT_EQ(call.hkeyClass, nullptr);
    EXPECT_EQ(call.hotKey, 0u);
    EXPECT_EQ(call.icon, nullptr);
    EXPECT_EQ(call.processBefore, nullptr);
  }
};

TEST_F(LauncherLaunch, StartsTheMainApplicationWithTheLaunchersOwnArguments) {
  struct Case {
    const char* label;
    const char* systemRoot;  // nullptr: the default machine (drive C:)
    std::vector<std::string> arguments;
    std::wstring file;
    std::wstring parameters;
    std::string record;
  };
  const Case cases[] = {
      {"nothing after the launcher's path", nullptr, {}, L"C:\\Quarnel\\Quarnel.exe", L"",
       kLaunched + "C:\\Quarnel\\Quarnel.exe ]."},
      {"arguments keep their leading blank",
       nullptr,
       {"/VQLTSERIAL", "AB12", "two words", "q\"uote", "C:\\dir\\", "", "caf\xc3\xa9"},
       L"C:\\Quarnel\\Quarnel.exe",
       L" /VQLTSERIAL AB12 \"two words\" \"q\\\"uote\" C:\\dir\\ \"\" caf\u00e9",
       kLaunched + "C:\\Quarnel\\Quarnel.exe  /VQLTSERIAL AB12 \"two words\" \"q\\\"uote\" C:\\dir\\ \"\" caf\xe9]."},
      {"quoted /VELTROPATH at the end of the line",
       nullptr,
       {"/x", "/VELTROPATH", "C:\\Other Place\\Stand In.exe"},
       L"C:\\Other Place\\Stand In.exe",
       L" /x /VELTROPATH \"C:\\Other Place\\Stand In.exe\"",
       kLaunched + "C:\\Other Place\\Stand In.exe  /x /VELTROPATH \"C:\\Other Place\\Stand In.exe\"]."},
      {"the system drive decides the default", "D:\\Windows", {}, L"D:\\Quarnel\\Quarnel.exe", L"",
       kLaunched + "D:\\Quarnel\\Quarnel.exe ]."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The framework runs these only around the whole test, so each case calls them itself to start
    // on a fresh machine with no shell calls or records from the last one.
    TearDown();
    SetUp();
    // The registry has to be written before the page opens and the launch looks up the system
    // drive.
    if (c.systemRoot != nullptr) {
      prefix_->WriteRegistry(app_test::RegKey(app_test::kCurrentVersionKey) +
                             app_test::RegSz("SystemRoot", c.systemRoot));
    }
    SetLauncherArguments(c.arguments);
    const std::filesystem::path standIn = HostPath(c.file);
    InstallStandIn(standIn);

    EXPECT_EQ(OpenPage().CallExternal(L"LaunchVeltro"), S_OK);

    // Stops the test when there was no call, since the lines below read the first entry.
    ASSERT_EQ(ShellCalls().size(), 1u);
    ExpectShellRecord(ShellCalls()[0], c.file, c.parameters);
    ASSERT_TRUE(ShellCalls()[0].started);
    ExpectClosed(ShellCalls()[0].processAfter);
    // The quit code is -1 after a good start and after a failed one alike; only the log record
    // tells them apart.
    EXPECT_EQ(TakeQuitCode(), -1);
    EXPECT_EQ(Records(), std::vector<LogRecord>{Info(c.record)});

    const auto runs = WaitForRuns(standIn, 1);
    ASSERT_EQ(runs.size(), 1u);
    // Closes the circle: the started program must split the parameters back into the very
    // arguments the launcher was given, the empty one included.
    EXPECT_EQ(runs[0], c.arguments);
  }
}

TEST_F(LauncherLaunch, ArgumentsOfTheCallChangeNothing) {
  const std::filesystem::path standIn = HostPath(L"C:\\Quarnel\\Quarnel.exe");
  InstallStandIn(standIn);
  // The page cannot choose what is started: the path given here appears neither as the file nor in
  // the parameters.
  EXPECT_EQ(OpenPage().CallExternal(L"LaunchVeltro", {std::wstring(L"D:\\other.exe"), 7, hl::Null{}}), S_OK);
  ASSERT_EQ(ShellCalls().size(), 1u);
  ExpectShellRecord(ShellCalls()[0], L"C:\\Quarnel\\Quarnel.exe", L"");
  EXPECT_EQ(TakeQuitCode(), -1);
  EXPECT_EQ(WaitForRuns(standIn, 1).size(), 1u);
}

TEST_F(LauncherLaunch, AFailedStartIsLoggedAsAnErrorAndStillEndsTheRun) {
  struct Case {
    const char* label;
    std::vector<std::string> arguments;
    bool plainFileAtPath;  // a file without execute permission
    std::string record;
  };
  // Error 2 is a file that was not found, error 5 is access denied, here because the file has no
  // execute permission. The record names the file and parameters just as a good start does.
  const Case cases[] = {
      {"main application missing", {}, false, kNotLaunched + "C:\\Quarnel\\Quarnel.exe ], error 2."},
      {"/VELTROPATH names a file that cannot run",
       {"/VELTROPATH", "C:\\Quarnel\\notes.txt"},
       true,
       kNotLaunched + "C:\\Quarnel\\notes.txt  /VELTROPATH C:\\Quarnel\\notes.txt], error 5."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TearDown();
    SetUp();
    // The launcher folder exists (it holds the logs); the application not.
    std::filesystem::create_directories(HostPath(L"C:\\Quarnel"));
    if (c.plainFileAtPath) std::ofstream(HostPath(L"C:\\Quarnel\\notes.txt")) << "not a program\n";
    SetLauncherArguments(c.arguments);

    EXPECT_EQ(OpenPage().CallExternal(L"LaunchVeltro"), S_OK);

    ASSERT_EQ(ShellCalls().size(), 1u);
    EXPECT_FALSE(ShellCalls()[0].started);
    // No process was started, so there is no handle to close in this case.
    EXPECT_EQ(ShellCalls()[0].processAfter, nullptr);
    EXPECT_EQ(TakeQuitCode(), -1);
    EXPECT_EQ(Records(), std::vector<LogRecord>{Error(c.record)});
  }
}

TEST_F(LauncherLaunch, TwoLaunchesInOnePageEventStartTwiceAndEndTheRunOnce) {
  const std::filesystem::path standIn = HostPath(L"C:\\Quarnel\\Quarnel.exe");
  InstallStandIn(standIn);
  SetLauncherArguments({"/a"});
  int pageEvents = 0;
  // This hook has no guard against a second run, so that pageEvents shows whether the loop came
  // back to wait again.
  hl::SetWaitHook([&] {
    ++pageEvents;
    hl::LastBrowser()->CallExternal(L"LaunchVeltro");
    hl::LastBrowser()->CallExternal(L"LaunchVeltro");
  });
  dialog_ = std::make_unique<TestLauncherDlg>();
  // Both calls ask for the quit, but the first quit taken from the queue ends the loop, so the
  // hook has run once.
  EXPECT_EQ(dialog_->DoModal(), -1);

  EXPECT_EQ(pageEvents, 1);
  EXPECT_EQ(dialog_->m_hWnd, nullptr);
  const LogRecord launched = Info(kLaunched + "C:\\Quarnel\\Quarnel.exe  /a].");
  EXPECT_EQ(Records(), (std::vector<LogRecord>{launched, launched}));
  // Both runs have the same arguments, so it does not matter which process reports first.
  const auto runs = WaitForRuns(standIn, 2);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0], std::vector<std::string>{"/a"});
  EXPECT_EQ(runs[1], std::vector<std::string>{"/a"});
}

}  // namespace
}  // namespace launcher_test
