#include "module.h"

#include <unistd.h>

#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <string>

#include "text.h"
#include "version.h"

namespace platform {
namespace {

HINSTANCE__ g_executable;
HINSTANCE__ g_ntdll;

std::mutex g_cutsMutex;
// Lengths, in UTF-16 units, of the cut answers given, longest first.
std::set<size_t, std::greater<size_t>> g_cutLengths;

void RecordCut(size_t length) {
  std::lock_guard<std::mutex> lock(g_cutsMutex);
  g_cutLengths.insert(length);
}

// Changes only A to Z, so the result does not depend on the locale and UTF-8 bytes pass through
// untouched.
std::string AsciiLower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool NamesNtdll(std::string name) {
  name = AsciiLower(std::move(name));
  return name == "ntdll" || name == "ntdll.dll";
}

}  // namespace

HMODULE ExecutableModule() { return &g_executable; }
HMODULE NtdllModule() { return &g_ntdll; }

std::wstring ExecutablePath() {
  std::string path(4096, '\0');
  while (true) {
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) return std::wstring();
    // readlink cuts a long path silently and adds no NUL. A result that fills the buffer may be
    // cut, so the size doubles, 4096 to 8192, and the call is repeated.
    if (static_cast<size_t>(n) < path.size()) {
      path.resize(static_cast<size_t>(n));
      return Utf8ToWide(path);
    }
    path.resize(path.size() * 2);
  }
}

std::vector<std::wstring> ExecutablePathAnswers() {
  const std::wstring path = ExecutablePath();
  if (path.empty()) return {};
  std::vector<std::wstring> answers{path};
  std::lock_guard<std::mutex> lock(g_cutsMutex);
  for (const size_t length : g_cutLengths)
    if (length > 0 && length < path.size()) answers.push_back(path.substr(0, length));
  return answers;
}

}  // namespace platform

namespace {

// Callers cast the address back to the export's real type, as with Windows.
template <typename Function>
FARPROC AsFarProc(Function* function) {
  // The step through void (*)() keeps compilers from warning about a cast between unlike function
  // types.
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

}  // namespace

extern "C" DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR filename, DWORD size) {
  if (module && module != platform::ExecutableModule()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  const std::wstring path = platform::ExecutablePath();
  if (path.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  if (size == 0 || !filename) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // Windows truncation: as much as fits with its NUL, the size returned.
  if (path.size() >= size) {
    std::memcpy(filename, path.data(), (size - 1) * sizeof(WCHAR));
    filename[size - 1] = L'\0';
    platform::RecordCut(size - 1);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(filename, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
  return static_cast<DWORD>(path.size());
}

extern "C" HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName) {
  if (!moduleName) return platform::ExecutableModule();
  if (platform::NamesNtdll(platform::WideToUtf8(moduleName))) return platform::NtdllModule();
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

extern "C" HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
  if (!moduleName) return platform::ExecutableModule();
  if (platform::NamesNtdll(moduleName)) return platform::NtdllModule();
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

extern "C" FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName) {
  // Lookups by ordinal (a small number in place of a name) find nothing here.
  const bool byName = procName && (reinterpret_cast<ULONG_PTR>(procName) >> 16) != 0;
  // byName must hold before strcmp, which would otherwise read an ordinal as an address. Names
  // match by exact case, unlike module names.
  if (module == platform::NtdllModule() && byName) {
    if (std::strcmp(procName, "RtlGetVersion") == 0) {
      return AsFarProc(&platform::RtlGetVersion);
    }
    if (std::strcmp(procName, "RtlGetNtVersionNumbers") == 0) {
      return AsFarProc(&platform::RtlGetNtVersionNumbers);
    }
  }
  // A known module without the requested export is told apart from an unknown handle; a null
  // module counts as unknown here.
  SetLastError(module == platform::NtdllModule() || module == platform::ExecutableModule()
                   ? ERROR_PROC_NOT_FOUND
                   : ERROR_MOD_NOT_FOUND);
  return nullptr;
}
