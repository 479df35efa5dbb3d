// The HKEY_LOCAL_MACHINE part of the emulated machine's registry, read from
// <prefix>/system.reg (regedit's export format) on every RegOpenKeyExW.
//
// Data sizes of string values: WCHAR is wider than the two bytes of a Windows
// UTF-16 unit here, so for REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ the byte
// counts of RegQueryValueExW count sizeof(WCHAR) per UTF-16 unit and the data
// are written as WCHAR units. A caller's "WCHAR buffer[N]" with the size
// sizeof(buffer) thus takes exactly the N units it would take on Windows
// (ERROR_MORE_DATA beyond). Values of every other type are plain bytes.
#pragma once

#include <windows.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct RegistryValue {
  DWORD type = REG_NONE;
  // As Windows stores them: strings are UTF-16LE bytes (their NUL included
  // when the file gave it), numbers little-endian.
  std::vector<BYTE> bytes;
};

// Key paths below HKEY_LOCAL_MACHINE and value names are kept folded to upper
// case: both compare without regard to letter case, as on Windows.
class RegistryHive {
 public:
  // Parses a system.reg file's bytes (UTF-16LE with BOM, or UTF-8). A file
  // that is not a registry export gives an empty hive.
  static RegistryHive Parse(std::string_view fileBytes);

  bool HasKey(const std::wstring& keyPath) const;
  // The default value is named by the empty text.
  std::optional<RegistryValue> Value(const std::wstring& keyPath, const std::wstring& name) const;

  static std::wstring Fold(std::wstring_view text);

 private:
  std::set<std::wstring> keys_;
  std::map<std::wstring, std::map<std::wstring, RegistryValue>> values_;
};

// Reads <prefix>/system.reg now; a missing or unreadable file is an empty hive.
RegistryHive LoadMachineHive();

// Reads one value of HKEY_LOCAL_MACHINE\keyPath as text (string types only),
// stopping at the first NUL.
std::optional<std::wstring> ReadMachineString(const std::wstring& keyPath, const std::wstring& name);
// Reads one REG_DWORD value of HKEY_LOCAL_MACHINE\keyPath.
std::optional<DWORD> ReadMachineDword(const std::wstring& keyPath, const std::wstring& name);

}  // namespace platform
