// Host paths for Windows paths on the emulated machine (not a Windows API).
#pragma once

#include <string>

// "X:..." (either letter case) becomes <prefix>/drive_<x>/..., backslashes
// becoming slashes, with "." and ".." resolved as Windows does ("C:\..\x" is
// "C:\x"). A path rooted without a drive ("\x") is on the current drive: the
// drive of the current folder, or else the system drive. Any other path
// keeps its form with backslashes turned into slashes (relative paths stay
// relative to the current folder). Letter case is kept: the host file system
// is case-sensitive. The result is UTF-8.
std::string HostPathFromWindows(const std::wstring& windowsPath);
