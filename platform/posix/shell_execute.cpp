/*
 * Turns a ShellExecute call into a SpawnRequest and starts it detached. ShellExecuteW packs its
 * arguments into a SHELLEXECUTEINFOW and leaves the work to ShellExecuteExW, which picks a
 * planning function by verb. The resulting Plan holds either a Windows error or a complete
 * request, and only a plan without an error reaches SpawnDetached. Failures after the structure
 * check share one lambda, so hInstApp and the last error describe the same cause. The only mutable
 * shared state is the elevation override, guarded by its mutex.
 */
#include "shell_execute.h"

#include <platform_paths.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "command_line.h"
#include "errors.h"
#include "handles.h"
#include "spawn.h"
#include "text.h"

namespace platform {
namespace {

std::mutex g_elevationMutex;
std::optional<bool> g_elevatedForTesting;

bool IsElevated() {
  std::lock_guard<std::mutex> lock(g_elevationMutex);
  return g_elevatedForTesting.value_or(geteuid() == 0);
}

// Any value above 32 means success to a ShellExecute caller.
const ULONG_PTR kStartedInstance = 42;

// Any one of the three execute bits is enough, whoever owns the file, so a program this user may
// not run passes here and fails only at execve. stat follows symbolic links, so a link to a
// program counts.
bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111);
}

// The first match on PATH, "" when there is none.
std::string SearchPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string list = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  // The test is <= so that a trailing colon still yields its empty last entry: for "/bin:" start
  // becomes 5, equal to the size, and the current folder is searched; then start is 6 and the loop
  // ends.
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string dir = list.substr(start, end - start);
    if (dir.empty()) dir = ".";
    const std::string candidate = dir + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
    start = end + 1;
  }
  return std::string();
}

// The child may change its working folder before execve, which would make a relative path point
// elsewhere. Empty and absolute paths come back unchanged, and so does a relative one when getcwd
// fails, for example because the folder's path does not fit the buffer.
std::string Absolute(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  std::string cwd(4096, '\0');
  if (!getcwd(cwd.data(), cwd.size())) return path;
  cwd.resize(cwd.find('\0'));
  return cwd + "/" + path;
}

struct Target {
  DWORD error = ERROR_SUCCESS;
  std::string hostPath;
};

// A bare name is looked up on PATH; anything else is a Windows path on the
// emulated machine.
Target ResolveProgram(const std::wstring& file) {
  Target target;
  // A colon also rules out a bare name, so "C:tool.exe" is not searched on PATH.
  const bool bare = file.find_first_of(L"\\/:") == std::wstring::npos;
  if (bare) {
    target.hostPath = SearchPath(WideToUtf8(file));
    if (target.hostPath.empty()) target.error = ERROR_FILE_NOT_FOUND;
    return target;
  }
  target.hostPath = Absolute(HostPathFromWindows(file));
  struct stat st;
  if (stat(target.hostPath.c_str(), &st) != 0) {
    target.error = errno == ENOENT ? ERROR_FILE_NOT_FOUND : WindowsErrorFromErrno(errno);
    // ENOENT does not tell a missing file from a missing folder, so when GetFileAttributesW fails
    // too, its last error replaces the general answer.
    if (errno == ENOENT && GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) {
      target.error = GetLastError();
    }
  } else if (!S_ISREG(st.st_mode) || !(st.st_mode & 0111)) {
    target.error = ERROR_ACCESS_DENIED;
  }
  return target;
}

// "scheme:..." with a scheme of two letters or more (one letter is a drive).
bool IsAddress(const std::wstring& file) {
  const size_t colon = file.find(L':');
  if (colon == std::wstring::npos || colon < 2) return false;
  for (size_t i = 0; i < colon; ++i) {
    const wchar_t c = file[i];
    const bool letter = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
    const bool other = (c >= L'0' && c <= L'9') || c == L'+' || c == L'-' || c == L'.';
    // Digits and "+-." count only after the first character: "h2:x" is an address, "2h:x" is not.
    if (!letter && !(i > 0 && other)) return false;
  }
  return true;
}

bool VerbIs(const wchar_t* verb, const wchar_t* expected) {
  return EqualsIgnoringCase(verb, expected);
}

// The request may be half filled when error is set, so check error before using it.
struct Plan {
  DWORD error = ERROR_SUCCESS;
  SpawnRequest request;
};

// An address is passed on unchecked, while a path must exist on the host; a folder is accepted as
// well as a file.
Plan PlanOpen(const std::wstring& file) {
  Plan plan;
  std::string target = WideToUtf8(file);
  if (!IsAddress(file)) {
    target = Absolute(HostPathFromWindows(file));
    struct stat st;
    if (stat(target.c_str(), &st) != 0) {
      plan.error = errno == ENOENT ? ERROR_FILE_NOT_FOUND : WindowsErrorFromErrno(errno);
      return plan;
    }
  }
  plan.request.executable = SearchPath("xdg-open");
  if (plan.request.executable.empty()) {
    plan.error = ERROR_NO_ASSOCIATION;
    return plan;
  }
  plan.request.argv = {plan.request.executable, target};
  return plan;
}

// The program is resolved before elevation is considered, so a missing one is reported without
// asking the user for rights. Each parameter stays a separate argv entry and no shell reads it: an
// elevated "tool" with parameters "a b" gives pkexec, the path of tool, "a", "b".
Plan PlanRun(const std::wstring& file, const std::wstring& parameters, bool elevate) {
  Plan plan;
  const Target target = ResolveProgram(file);
  if (target.error != ERROR_SUCCESS) {
    plan.error = target.error;
    return plan;
  }
  std::vector<std::string> arguments;
  for (const std::wstring& arg : SplitArguments(parameters)) arguments.push_back(WideToUtf8(arg));

  if (elevate && !IsElevated()) {
    plan.request.executable = SearchPath("pkexec");
    if (plan.request.executable.empty()) {
      plan.error = ERROR_ACCESS_DENIED;  // no way to become administrator
      return plan;
    }
    // Makes the spawner wait for the outcome of pkexec, and keeps ShellExecuteExW from setting a
    // working folder.
    plan.request.elevation = true;
    plan.request.argv = {plan.request.executable, target.hostPath};
  } else {
    plan.request.executable = target.hostPath;
    plan.request.argv = {target.hostPath};
  }
  plan.request.argv.insert(plan.request.argv.end(), arguments.begin(), arguments.end());
  return plan;
}

// What ShellExecuteW returns for a failure: a value of 32 or less.
ULONG_PTR ShellErrorValue(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: return SE_ERR_FNF;
    case ERROR_PATH_NOT_FOUND: return SE_ERR_PNF;
    case ERROR_NOT_ENOUGH_MEMORY: return SE_ERR_OOM;
    case ERROR_BAD_EXE_FORMAT: return ERROR_BAD_FORMAT;
    case ERROR_NO_ASSOCIATION: return SE_ERR_NOASSOC;
    case ERROR_CANCELLED:  // a refused elevation reads as access denied
    // Codes 1 to 32 already lie in the failure range and pass unchanged. A larger one such as
    // ERROR_CANCELLED (1223) would read as success, so it becomes SE_ERR_ACCESSDENIED.
    default: return error > 0 && error <= 32 ? error : SE_ERR_ACCESSDENIED;
  }
}

}  // namespace

void SetElevatedForTesting(std::optional<bool> elevated) {
  std::lock_guard<std::mutex> lock(g_elevationMutex);
  g_elevatedForTesting = elevated;
}

}  // namespace platform

extern "C" BOOL WINAPI ShellExecuteExW(SHELLEXECUTEINFOW* info) {
  // A structure of another size is not written to at all, so hInstApp keeps its old value in this
  // case only.
  if (!info || info->cbSize != sizeof(SHELLEXECUTEINFOW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Cleared first, so the caller finds null after a failure and when no handle was asked for.
  info->hProcess = nullptr;
  const auto fail = [info](DWORD error) {
    info->hInstApp = reinterpret_cast<HINSTANCE>(platform::ShellErrorValue(error));
    SetLastError(error);
    return FALSE;
  };
  if (!info->lpFile || !*info->lpFile) return fail(ERROR_FILE_NOT_FOUND);

  const std::wstring file = info->lpFile;
  const std::wstring parameters = info->lpParameters ? info->lpParameters : L"";
  platform::Plan plan;
  if (!info->lpVerb || !*info->lpVerb || platform::VerbIs(info->lpVerb, L"open")) {
    plan = platform::PlanOpen(file);
  } else if (platform::VerbIs(info->lpVerb, L"runas")) {
    plan = platform::PlanRun(file, parameters, true);
  } else {
    return fail(ERROR_NO_ASSOCIATION);
  }
  if (plan.error != ERROR_SUCCESS) return fail(plan.error);
  // RunElevated takes no working folder, so one is set only for a direct start.
  if (info->lpDirectory && *info->lpDirectory && !plan.request.elevation) {
    plan.request.directory = HostPathFromWindows(info->lpDirectory);
  }

  const platform::SpawnResult started = platform::SpawnDetached(plan.request);
  if (started.error != ERROR_SUCCESS) return fail(started.error);
  info->hInstApp = reinterpret_cast<HINSTANCE>(platform::kStartedInstance);
  if (info->fMask & SEE_MASK_NOCLOSEPROCESS) info->hProcess = platform::NewProcessHandle(started.pid);
  return TRUE;
}

extern "C" HINSTANCE WINAPI ShellExecuteW(HWND hwnd, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters,
                                          LPCWSTR directory, int showCmd) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.hwnd = hwnd;
  info.lpVerb = operation;
  info.lpFile = file;
  info.lpParameters = parameters;
  info.lpDirectory = directory;
  info.nShow = showCmd;
  ShellExecuteExW(&info);
  // cbSize is set correctly above, so each way out of ShellExecuteExW has filled hInstApp: 42 on
  // success, 32 or less on failure.
  return info.hInstApp;
}
