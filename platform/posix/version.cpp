#include "version.h"

#include <cstring>
#include <optional>
#include <string>

#include "registry.h"

namespace platform {
namespace {

const wchar_t kCurrentVersionKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr LONG kStatusSuccess = 0;
constexpr LONG kStatusInvalidParameter = static_cast<LONG>(0xC000000D);
constexpr BYTE kNtWorkstation = 1;

// Leaves pos at the first character that is no digit, so the caller can look for a separator
// there. No digits at all gives nullopt, which keeps a missing number apart from 0; a number too
// large for a DWORD wraps around.
std::optional<DWORD> LeadingNumber(const std::wstring& text, size_t& pos) {
  const size_t start = pos;
  DWORD value = 0;
  while (pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9') {
    value = value * 10 + static_cast<DWORD>(text[pos] - L'0');
    ++pos;
  }
  if (pos == start) return std::nullopt;
  return value;
}

bool SizeAccepted(DWORD size) { return size == sizeof(OSVERSIONINFOW) || size == sizeof(OSVERSIONINFOEXW); }

void Fill(PRTL_OSVERSIONINFOW info, const MachineVersion& version) {
  // Saved before the memset wipes it. The size is also the number of bytes cleared, so it must
  // have passed SizeAccepted.
  const DWORD size = info->dwOSVersionInfoSize;
  std::memset(info, 0, size);
  info->dwOSVersionInfoSize = size;
  info->dwMajorVersion = version.major;
  info->dwMinorVersion = version.minor;
  info->dwBuildNumber = version.build;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  if (size == sizeof(OSVERSIONINFOEXW)) {
    reinterpret_cast<OSVERSIONINFOEXW*>(info)->wProductType = kNtWorkstation;
  }
}

}  // namespace

MachineVersion ReadMachineVersion() {
  const auto hive = MachineHive();
  const auto dword = [&](const wchar_t* name) -> std::optional<DWORD> {
    const RegistryValue* value = hive->Value(kCurrentVersionKey, name);
    return value ? DwordOf(*value) : std::nullopt;
  };
  const auto text = [&](const wchar_t* name) -> std::optional<std::wstring> {
    const RegistryValue* value = hive->Value(kCurrentVersionKey, name);
    if (!value || value->type != REG_SZ) return std::nullopt;
    return TextOf(*value);
  };

  MachineVersion version;
  bool described = false;
  if (const auto major = dword(L"CurrentMajorVersionNumber")) {
    version.major = *major;
    version.minor = dword(L"CurrentMinorVersionNumber").value_or(0);
    described = true;
  } else if (const auto current = text(L"CurrentVersion")) {
    size_t pos = 0;
    const auto major = LeadingNumber(*current, pos);
    if (major && pos < current->size() && (*current)[pos] == L'.') {
      ++pos;
      if (const auto minor = LeadingNumber(*current, pos)) {
        version.major = *major;
        version.minor = *minor;
        described = true;
      }
    }
  }
  if (const auto buildText = text(L"CurrentBuildNumber")) {
    size_t pos = 0;
    if (const auto build = LeadingNumber(*buildText, pos)) version.build = *build;
  }
  if (!described) version = MachineVersion{10, 0, version.build ? version.build : 19045};
  return version;
}

LONG WINAPI RtlGetVersion(PRTL_OSVERSIONINFOW info) {
  if (!info || !SizeAccepted(info->dwOSVersionInfoSize)) return kStatusInvalidParameter;
  Fill(info, ReadMachineVersion());
  return kStatusSuccess;
}

void WINAPI RtlGetNtVersionNumbers(DWORD* major, DWORD* minor, DWORD* build) {
  const MachineVersion version = ReadMachineVersion();
  if (major) *major = version.major;
  if (minor) *minor = version.minor;
  // A released (free) build of Windows reports the top four bits set.
  if (build) *build = version.build | 0xF0000000u;
}

}  // namespace platform

extern "C" BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW info) {
  if (!info || !platform::SizeAccepted(info->dwOSVersionInfoSize)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  platform::MachineVersion version = platform::ReadMachineVersion();
  // A program whose manifest names no supported system sees Windows 8 at most.
  if (version.major > 6 || (version.major == 6 && version.minor >= 2)) {
    // 10.0.19045 becomes 6.2.9200, while 6.1.7601 passes unchanged.
    version = platform::MachineVersion{6, 2, 9200};
  }
  platform::Fill(info, version);
  return TRUE;
}
