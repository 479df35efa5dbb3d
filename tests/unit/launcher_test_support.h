// Shared pieces of the launcher tests: a fresh headless machine on its own
// temporary prefix per test, the launcher's own command line, the records
// the actions write, the shell calls they make, and a stand-in main
// application that records how it was started.
#pragma once

#include <windows.h>

#include <boost/log/trivial.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <ostream>
#include <string>
#include <vector>

#include "VeltroLauncherDlg.h"
#include "app_test_prefix.h"
#include "headless.h"

namespace hl = platform::headless;

namespace launcher_test {

using Severity = boost::log::trivial::severity_level;

struct LogRecord {
  Severity severity;
  std::string message;
};
bool operator==(const LogRecord& a, const LogRecord& b);
std::ostream& operator<<(std::ostream& out, const LogRecord& r);

LogRecord Info(const std::string& message);
LogRecord Error(const std::string& message);

// Collects every record of the process-wide logging core while it lives.
// The tests never set logging up, so this is the core's only sink.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogRecord> Records() const;

 private:
  struct Sink;
  std::unique_ptr<Sink> sink_;
};

// One ShellExecuteExW call as the launcher made it: the record's fields as
// they were handed over, and what the call answered.
struct ShellCall {
  DWORD cbSize = 0;
  ULONG fMask = 0;
  HWND hwnd = nullptr;
  std::optional<std::wstring> verb, file, parameters, directory, className;
  int nShow = 0;
  HINSTANCE hInstApp = nullptr;
  void* idList = nullptr;
  HKEY hkeyClass = nullptr;
  DWORD hotKey = 0;
  HANDLE icon = nullptr;
  HANDLE processBefore = nullptr;
  BOOL started = FALSE;
  HANDLE processAfter = nullptr;
};
// The calls since the last ClearShellCalls (the test binary is linked so
// that the launcher's calls pass through a recorder to the real one).
const std::vector<ShellCall>& ShellCalls();
void ClearShellCalls();

// The launcher as if started with these arguments after its own path.
void SetLauncherArguments(const std::vector<std::string>& arguments);

// A script standing in for the main application at a Windows path of the
// prefix. Each run writes its arguments, NUL-separated, into a file of its
// own beside the script.
void InstallStandIn(const std::filesystem::path& hostPath);
// Waits (up to the deadline) until at least `count` runs have recorded their
// arguments; returns the runs recorded by then.
std::vector<std::vector<std::string>> WaitForRuns(const std::filesystem::path& standInHostPath, size_t count,
                                                  std::chrono::milliseconds deadline = std::chrono::seconds(10));

// The launcher window, creatable without the modal loop.
class TestLauncherDlg : public VeltroLauncherDlg {
 public:
  HWND CreateHidden() {
    RECT none = {0, 0, 0, 0};
    return Create(nullptr, none, L"", WS_CAPTION | WS_SYSMENU, 0);
  }
};

// The exit code of the first quit message waiting in the queue, taken from
// it; nothing when none waits.
std::optional<int> TakeQuitCode();

// Every test: a fresh headless machine, its own prefix (drive C: unless the
// test writes another system root), the launcher started with no arguments,
// "runas" running the file directly, the records captured.
class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The host path of a Windows path on drive C: or D: of the prefix.
  std::filesystem::path HostPath(const std::wstring& windowsPath) const;

  // Creates the launcher window; its page is the last browser.
  hl::Browser& OpenPage();
  std::vector<LogRecord> Records() const { return log_->Records(); }

  std::unique_ptr<app_test::TemporaryPrefix> prefix_;
  std::unique_ptr<LogCapture> log_;
  std::unique_ptr<TestLauncherDlg> dialog_;
};

}  // namespace launcher_test
