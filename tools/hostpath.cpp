// Prints the host path of a Windows path on the machine prefix (creating a
// missing prefix with its defaults). "%SystemDrive%" at the start stands for
// the drive of the prefix's system directory. Used by run.sh to place the
// run-once flag file.
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform_paths.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hostpath <windows path>\n");
    return 2;
  }
  std::wstring path;
  for (const char* p = argv[1]; *p; ++p) path += static_cast<wchar_t>(static_cast<unsigned char>(*p));
  const std::wstring token = L"%SystemDrive%";
  if (path.compare(0, token.size(), token) == 0) {
    wchar_t system[MAX_PATH] = {};
    std::wstring drive = L"C:";
    UINT n = GetSystemDirectoryW(system, MAX_PATH);
    if (n > 0 && n < MAX_PATH) {
      std::wstring dir(system, n);
      size_t slash = dir.find(L'\\');
      if (slash != std::wstring::npos && slash > 0) drive = dir.substr(0, slash);
    }
    path = drive + path.substr(token.size());
  }
  std::printf("%s\n", HostPathFromWindows(path).c_str());
  return 0;
}
