// Host paths for Windows paths on the emulated machine (not a Windows API).
#pragma once

#include <string>

// "X:..." (either letter case) becomes <prefix>/drive_<x>/..., backslashes
// becoming slashes; a path without a drive letter keeps its form with
// backslashes turned into slashes (relative paths stay relative to the
// current folder). Letter case is kept: the host file system is
// case-sensitive. The result is UTF-8.
std::string HostPathFromWindows(const std::wstring& windowsPath);
