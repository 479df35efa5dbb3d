/*
 * Answers the version diagnosis from the running system: GetVersionExW, two ntdll exports looked
 * up at run time and a registry key. A Has call looks up its export and stores the address, and
 * the matching call then goes through that stored address. The registry handle is kept in the same
 * way from OpenVersionKey to CloseVersionKey. One object for the whole process holds this state,
 * so its users have to take turns.
 */
#include "VersionSources.h"

namespace {

using RtlGetVersionProc = LONG(WINAPI*)(OSVERSIONINFOEXW*);
using RtlGetNtVersionNumbersProc = void(WINAPI*)(DWORD*, DWORD*, DWORD*);

// The module handle is fetched for each lookup and not tested on its own: a
// null address, for whatever reason, means the export is missing.
FARPROC FindNtdllExport(const char* name) { return GetProcAddress(GetModuleHandleA("ntdll"), name); }

// The export's real type; through void(*)() as GetProcAddress callers do.
template <typename Proc>
Proc As(FARPROC proc) {
  return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(proc));
}

class SystemSources final : public VersionSources {
 public:
  BOOL GetVersionEx(OSVERSIONINFOW* info) override { return GetVersionExW(info); }

  bool HasRtlGetVersion() override {
    rtlGetVersion_ = As<RtlGetVersionProc>(FindNtdllExport("RtlGetVersion"));
    return rtlGetVersion_ != nullptr;
  }
  void RtlGetVersion(OSVERSIONINFOEXW* info) override {
    // Without a stored address nothing is written, and info keeps what the caller put there.
    if (rtlGetVersion_ != nullptr) rtlGetVersion_(info);
  }

  bool HasRtlGetNtVersionNumbers() override {
    rtlGetNtVersionNumbers_ = As<RtlGetNtVersionNumbersProc>(FindNtdllExport("RtlGetNtVersionNumbers"));
    return rtlGetNtVersionNumbers_ != nullptr;
  }
  void RtlGetNtVersionNumbers(DWORD* major, DWORD* minor, DWORD* build) override {
    if (rtlGetNtVersionNumbers_ != nullptr) rtlGetNtVersionNumbers_(major, minor, build);
  }

  bool OpenVersionKey() override {
    // The handle goes into key_, so each successful open needs its close before the next open, or
    // the earlier handle is lost.
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0, KEY_READ,
                         &key_) == ERROR_SUCCESS;
  }
  LONG QueryValue(const wchar_t* name, DWORD* type, BYTE* data, DWORD* size) override {
    return RegQueryValueExW(key_, name, nullptr, type, data, size);
  }
  void CloseVersionKey() override {
    RegCloseKey(key_);
    key_ = nullptr;
  }

 private:
  RtlGetVersionProc rtlGetVersion_ = nullptr;
  RtlGetNtVersionNumbersProc rtlGetNtVersionNumbers_ = nullptr;
  HKEY key_ = nullptr;
};

}  // namespace

VersionSources& SystemVersionSources() {
  static SystemSources sources;
  return sources;
}
