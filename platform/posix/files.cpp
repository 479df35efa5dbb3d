// Files with Windows semantics on the host file system: the owner's write bit
// is the read-only attribute, and read-only files are not deleted, even by
// root. A symbolic link is seen as itself, as Windows sees one: it exists
// whether or not its target does, and deleting it removes the link; a link to
// a folder counts as a folder.
#include <platform_paths.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "errors.h"
#include "registry.h"

namespace {

// ENOENT means "file not found" only when the folder that should hold the
// file exists; otherwise Windows says "path not found".
DWORD MissingError(const std::string& hostPath) {
  std::string parent = hostPath;
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  const size_t slash = parent.rfind('/');
  if (slash == std::string::npos) return ERROR_FILE_NOT_FOUND;
  parent = slash == 0 ? "/" : parent.substr(0, slash);
  struct stat st;
  if (stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ERROR_FILE_NOT_FOUND;
  return ERROR_PATH_NOT_FOUND;
}

void FailFromErrno(const std::string& hostPath, int error) {
  SetLastError(error == ENOENT ? MissingError(hostPath) : platform::WindowsErrorFromErrno(error));
}

// The attributes of the path itself (a link is not followed), or
// INVALID_FILE_ATTRIBUTES with the last error set.
DWORD AttributesOf(const std::string& hostPath) {
  struct stat st;
  if (lstat(hostPath.c_str(), &st) != 0) {
    FailFromErrno(hostPath, errno);
    return INVALID_FILE_ATTRIBUTES;
  }
  if (S_ISLNK(st.st_mode)) {
    struct stat target;
    const bool toFolder = stat(hostPath.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
    return FILE_ATTRIBUTE_REPARSE_POINT | (toFolder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE);
  }
  DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if (!(st.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes;
}

}  // namespace

extern "C" DWORD WINAPI GetFileAttributesW(LPCWSTR fileName) {
  if (!fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  if (!*fileName) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesOf(HostPathFromWindows(fileName));
}

extern "C" BOOL WINAPI DeleteFileW(LPCWSTR fileName) {
  if (!fileName || !*fileName) {
    SetLastError(fileName ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string host = HostPathFromWindows(fileName);
  const DWORD attributes = AttributesOf(host);
  if (attributes == INVALID_FILE_ATTRIBUTES) return FALSE;
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // unlink is the one atomic step: of two deleters only one succeeds, the
  // other sees ENOENT and reports the file as not found.
  if (unlink(host.c_str()) != 0) {
    FailFromErrno(host, errno);
    return FALSE;
  }
  return TRUE;
}

extern "C" UINT WINAPI GetSystemDirectoryW(LPWSTR buffer, UINT size) {
  std::wstring root = platform::ReadMachineString(L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                                                  L"SystemRoot")
                          .value_or(L"");
  while (!root.empty() && (root.back() == L'\\' || root.back() == L'/')) root.pop_back();
  if (root.empty()) root = L"C:\\Windows";
  const std::wstring directory = root + L"\\system32";
  if (!buffer && size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (size <= directory.size()) return static_cast<UINT>(directory.size() + 1);
  std::memcpy(buffer, directory.c_str(), (directory.size() + 1) * sizeof(WCHAR));
  return static_cast<UINT>(directory.size());
}
