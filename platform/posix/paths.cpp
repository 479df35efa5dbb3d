#include <platform_paths.h>
#include <unistd.h>
#include <windows.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "prefix.h"
#include "text.h"

namespace {

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::string SlashesFor(std::wstring_view path) {
  std::string host = platform::WideToUtf8(path);
  for (char& c : host) {
    if (c == '\\') c = '/';
  }
  return host;
}

// The part of a drive path after "X:", resolved as Windows resolves a full
// path: "." goes, ".." takes the component before it and never climbs above
// the drive's root, repeated separators are one.
std::string BelowDriveRoot(const std::string& rest) {
  if (rest.empty()) return rest;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    const std::string part = rest.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string resolved;
  for (const std::string& part : parts) resolved += "/" + part;
  if (resolved.empty() || rest.back() == '/') resolved += '/';
  return resolved;
}

// The drive of the current folder when it lies on one of the prefix's drives,
// else the system drive: a Windows process always has a current drive.
wchar_t CurrentDrive() {
  char cwd[PATH_MAX];
  char prefix[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) && realpath(platform::MachinePrefix().c_str(), prefix)) {
    const std::string drives = std::string(prefix) + "/drive_";
    const std::string here = cwd;
    if (here.size() > drives.size() && here.compare(0, drives.size(), drives) == 0 &&
        IsAsciiLetter(static_cast<wchar_t>(here[drives.size()])) &&
        (here.size() == drives.size() + 1 || here[drives.size() + 1] == '/')) {
      return static_cast<wchar_t>(here[drives.size()]);
    }
  }
  WCHAR system[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  if (length >= 2 && length < MAX_PATH && IsAsciiLetter(system[0]) && system[1] == L':') return system[0];
  return L'c';
}

std::string OnDrive(wchar_t letter, std::wstring_view rest) {
  const char name = static_cast<char>(platform::LowerUnit(letter));
  // "C:file" (drive-relative) still belongs below the drive's root.
  std::string below = SlashesFor(rest);
  if (!below.empty() && below.front() != '/') below.insert(below.begin(), '/');
  return platform::MachinePrefix() + "/drive_" + name + BelowDriveRoot(below);
}

}  // namespace

std::string HostPathFromWindows(const std::wstring& windowsPath) {
  if (windowsPath.size() >= 2 && IsAsciiLetter(windowsPath[0]) && windowsPath[1] == L':') {
    return OnDrive(windowsPath[0], std::wstring_view(windowsPath).substr(2));
  }
  // Rooted without a drive: the root of the current drive. Two separators
  // begin a network path, which this machine does not have.
  const bool rooted = !windowsPath.empty() && IsSeparator(windowsPath[0]);
  const bool network = windowsPath.size() >= 2 && IsSeparator(windowsPath[1]);
  if (rooted && !network) return OnDrive(CurrentDrive(), windowsPath);
  return SlashesFor(windowsPath);
}
