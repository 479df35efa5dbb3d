#include "launcher_test_support.h"

#include <unistd.h>

#include <boost/core/null_deleter.hpp>
#include <boost/log/attributes/value_extraction.hpp>
#include <boost/log/core.hpp>
#include <boost/log/sinks/basic_sink_backend.hpp>
#include <boost/log/sinks/sync_frontend.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "command_line.h"
#include "shell_execute.h"

// The launcher's calls reach the shell through this recorder (the test
// binary is linked with --wrap=ShellExecuteExW), so a test sees the record
// exactly as it was handed over and still gets a real process.
extern "C" BOOL __real_ShellExecuteExW(SHELLEXECUTEINFOW* info);

namespace launcher_test {
namespace {

std::vector<ShellCall>& RecordedShellCalls() {
  static std::vector<ShellCall> calls;
  return calls;
}

// Keeps a null pointer apart from an empty string, so a test can tell a field left unset from one
// set to "".
std::optional<std::wstring> Text(const wchar_t* text) {
  if (text == nullptr) return std::nullopt;
  return std::wstring(text);
}

const char kRunSuffix[] = ".args";

// The leading "run." skips files still being written, which are named like ".run.123", and accepts
// "run.123.args". The order is that of the names as text, not of the starts: run.1000.args sorts
// before run.999.args. A folder that can't be opened gives an empty list.
std::vector<std::filesystem::path> RunFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> runs;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("run.", 0) == 0 && entry.path().extension() == kRunSuffix) runs.push_back(entry.path());
  }
  std::sort(runs.begin(), runs.end());
  return runs;
}

// Every piece ends at a NUL, so the bytes "a", NUL, NUL give "a" and an empty string, and an empty
// file gives no pieces. Bytes after the last NUL are dropped.
std::vector<std::string> ReadNulSeparated(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t nul = bytes.find('\0'); nul != std::string::npos; nul = bytes.find('\0', start)) {
    pieces.push_back(bytes.substr(start, nul - start));
    start = nul + 1;
  }
  return pieces;
}

}  // namespace

}  // namespace launcher_test

// The input fields are copied before the real call because that call writes its answers, such as
// hProcess, into the same structure.
extern "C" BOOL __wrap_ShellExecuteExW(SHELLEXECUTEINFOW* info) {
  launcher_test::ShellCall call;
  call.cbSize = info->cbSize;
  call.fMask = info->fMask;
  call.hwnd = info->hwnd;
  call.verb = launcher_test::Text(info->lpVerb);
  call.file = launcher_test::Text(info->lpFile);
  call.parameters = launcher_test::Text(info->lpParameters);
  call.directory = launcher_test::Text(info->lpDirectory);
  call.className = launcher_test::Text(info->lpClass);
  call.nShow = info->nShow;
  call.hInstApp = info->hInstApp;
  call.idList = info->lpIDList;
  call.hkeyClass = info->hkeyClass;
  call.hotKey = info->dwHotKey;
  call.icon = info->hIcon;
  call.processBefore = info->hProcess;
  call.started = __real_ShellExecuteExW(info);
  // Read straight after the real call, since storing the record allocates memory and could change
  // the last error.
  const DWORD error = GetLastError();
  call.processAfter = info->hProcess;
  launcher_test::RecordedShellCalls().push_back(call);
  SetLastError(error);  // the caller reads the shell's own error
  return call.started;
}

namespace launcher_test {

bool operator==(const LogRecord& a, const LogRecord& b) {
  return a.severity == b.severity && a.message == b.message;
}

std::ostream& operator<<(std::ostream& out, const LogRecord& r) {
  return out << boost::log::trivial::to_string(r.severity) << " \"" << r.message << "\"";
}

LogRecord Info(const std::string& message) { return {boost::log::trivial::info, message}; }
LogRecord Error(const std::string& message) { return {boost::log::trivial::error, message}; }

namespace {

class CapturingBackend
    : public boost::log::sinks::basic_sink_backend<boost::log::sinks::synchronized_feeding> {
 public:
  // A record without a severity is stored as fatal and one without a message as empty text, so it
  // shows up in a comparison instead of an empty value being dereferenced.
  void consume(const boost::log::record_view& record) {
    const auto severity = boost::log::extract<Severity>("Severity", record);
    const auto message = boost::log::extract<std::string>("Message", record);
    records.push_back({severity ? *severity : boost::log::trivial::fatal, message ? *message : std::string()});
  }
  std::vector<LogRecord> records;
};

using CapturingSink = boost::log::sinks::synchronous_sink<CapturingBackend>;

}  // namespace

struct LogCapture::Sink {
  boost::shared_ptr<CapturingSink> frontend = boost::make_shared<CapturingSink>();
};

LogCapture::LogCapture() : sink_(std::make_unique<Sink>()) {
  boost::log::core::get()->add_sink(sink_->frontend);
}

// The logging core shares ownership of the sink, so without this removal it would go on collecting
// into it after the capture is gone.
LogCapture::~LogCapture() { boost::log::core::get()->remove_sink(sink_->frontend); }

// The backend stays locked until the copy is made, so a record written by another thread can't
// change the vector midway. The caller's copy doesn't grow with later records.
std::vector<LogRecord> LogCapture::Records() const { return sink_->frontend->locked_backend()->records; }

const std::vector<ShellCall>& ShellCalls() { return RecordedShellCalls(); }
void ClearShellCalls() { RecordedShellCalls().clear(); }

void SetLauncherArguments(const std::vector<std::string>& arguments) {
  // The launcher finds its own path, GetModuleFileNameW's answer, in the line.
  std::string self(4096, '\0');
  // readlink adds no terminating NUL and returns the number of bytes written, so the buffer is cut
  // to that length below.
  const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
  ASSERT_GT(length, 0);
  self.resize(static_cast<size_t>(length));
  std::vector<const char*> argv = {self.c_str()};
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  platform::RecordArguments(static_cast<int>(argv.size()), argv.data());
}

// The script's $$ is its own process number, which keeps runs that overlap in separate files.
void InstallStandIn(const std::filesystem::path& hostPath) {
  std::filesystem::create_directories(hostPath.parent_path());
  // Written under a temporary name and renamed, so a reader never sees half
  // a run.
  std::ofstream(hostPath) << "#!/bin/sh\n"
                             "dir=$(dirname \"$0\")\n"
                             "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$dir/.run.$$\"\n"
                             "mv \"$dir/.run.$$\" \"$dir/run.$$.args\"\n";
  // A newly created file has no execute bit. The stream above is a temporary, already closed here,
  // so the script isn't still open for writing when it is started.
  std::filesystem::permissions(hostPath, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                             std::filesystem::perms::group_exec);
}

// Reaching the deadline isn't reported as a failure: the result is then shorter than count, and
// the caller must check its size. It can also be longer, as every run file in the folder is
// returned.
std::vector<std::vector<std::string>> WaitForRuns(const std::filesystem::path& standInHostPath, size_t count,
                                                  std::chrono::milliseconds deadline) {
  // The stand-in is another process: its output is polled for, briefly.
  const auto end = std::chrono::steady_clock::now() + deadline;
  std::vector<std::filesystem::path> files = RunFiles(standInHostPath.parent_path());
  while (files.size() < count && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    files = RunFiles(standInHostPath.parent_path());
  }
  std::vector<std::vector<std::string>> runs;
  for (const auto& f : files) runs.push_back(ReadNulSeparated(f));
  return runs;
}

// Doesn't block when the queue holds no quit message. The code travels in the unsigned wParam, and
// the casts bring a posted -1 back as -1.
std::optional<int> TakeQuitCode() {
  MSG msg = {};
  if (!PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return std::nullopt;
  return static_cast<int>(static_cast<intptr_t>(msg.wParam));
}

// Also called by tests in mid-body, after TearDown, to start a new case. The shell call list
// outlives a single test, so it is emptied here.
void LauncherTest::SetUp() {
  hl::Reset();
  prefix_ = std::make_unique<app_test::TemporaryPrefix>();
  SetLauncherArguments({});
  // Root runs "runas" directly; so does this test when it is not root.
  platform::SetElevatedForTesting(true);
  ClearShellCalls();
  log_ = std::make_unique<LogCapture>();
}

void LauncherTest::TearDown() {
  // The window goes before the object it calls back into.
  if (dialog_ && dialog_->m_hWnd) dialog_->DestroyWindow();
  dialog_.reset();
  hl::Reset();
  log_.reset();
  platform::SetElevatedForTesting(std::nullopt);
  SetLauncherArguments({});
  prefix_.reset();
}

// Windows paths in these tests are ASCII.
std::filesystem::path LauncherTest::HostPath(const std::wstring& windowsPath) const {
  // "C:\Quarnel\Quarnel.exe" becomes drive_c/Quarnel/Quarnel.exe under the prefix root: the drive
  // letter is lowered and the copy starts at index 3, past "C:\". An empty path throws from at(0).
  std::string drive = "drive_";
  drive += static_cast<char>(std::tolower(static_cast<unsigned char>(windowsPath.at(0))));
  std::filesystem::path path = prefix_->Root() / drive;
  std::string rest;
  for (size_t i = 3; i < windowsPath.size(); ++i) {
    rest += windowsPath[i] == L'\\' ? '/' : static_cast<char>(windowsPath[i]);
  }
  return path / rest;
}

hl::Browser& LauncherTest::OpenPage() {
  // Held in the fixture so that the window and its page outlive this function; the returned
  // reference is for use before TearDown.
  dialog_ = std::make_unique<TestLauncherDlg>();
  EXPECT_NE(dialog_->CreateHidden(), nullptr);
  // EXPECT_NE above lets the function go on after a failure, so a missing browser is caught here
  // by throwing, as there is nothing to return a reference to.
  hl::Browser* browser = hl::LastBrowser();
  if (browser == nullptr) throw std::runtime_error("the launcher window has no browser");
  return *browser;
}

}  // namespace launcher_test
