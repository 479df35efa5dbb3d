/*
 * Turns a Windows path into a host path: one that starts with a drive letter lands in that drive's
 * folder below the machine prefix, any other only has its backslashes turned into slashes.
 */
#include <platform_paths.h>

#include "prefix.h"
#include "text.h"

namespace {

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

std::string SlashesFor(std::wstring_view path) {
  std::string host = platform::WideToUtf8(path);
  for (char& c : host) {
    if (c == '\\') c = '/';
  }
  return host;
}

}  // namespace

std::string HostPathFromWindows(const std::wstring& windowsPath) {
  if (windowsPath.size() >= 2 && IsAsciiLetter(windowsPath[0]) && windowsPath[1] == L':') {
    // The drive folder's letter is lower case, so "C:\Temp\a.txt" and "c:/Temp/a.txt" both give
    // <prefix>/drive_c/Temp/a.txt.
    const char letter = static_cast<char>(platform::LowerUnit(windowsPath[0]));
    std::string host = platform::MachinePrefix() + "/drive_" + letter;
    const std::string rest = SlashesFor(std::wstring_view(windowsPath).substr(2));
    // "C:file" (drive-relative) still belongs below the drive's root.
    if (!rest.empty() && rest.front() != '/') host += '/';
    return host + rest;
  }
  return SlashesFor(windowsPath);
}
