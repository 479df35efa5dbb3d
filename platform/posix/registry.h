// The HKEY_LOCAL_MACHINE part of the emulated machine's registry, read from
// <prefix>/system.reg (regedit's export format) once per process and prefix.
//
// Data sizes: the stand-in sees only the size of a caller's buffer, not its
// type, and WCHAR is wider here than the two bytes of a Windows UTF-16 unit.
// One rule, whatever the value's type, gives Windows' result for the buffers a
// Windows program reads values into:
//   - a buffer of at most 8 bytes (a DWORD or QWORD, the widest registry
//     numbers) takes data of at most 8 bytes exactly as Windows stores them;
//   - every other buffer is a WCHAR buffer: each 2-byte unit of the data
//     becomes one WCHAR, and byte counts count sizeof(WCHAR) per unit, so
//     "WCHAR buffer[N]" with the size sizeof(buffer) takes exactly what
//     Windows' 2N bytes take (ERROR_MORE_DATA beyond).
// A query without a buffer reports the WCHAR buffer's size. A WCHAR buffer of
// two units or fewer cannot be told from a number and takes raw bytes.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <optional>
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
  // Parses a system.reg file's bytes (UTF-16LE with BOM, or UTF-8) in time
  // and memory proportional to the file. A file that is not a registry
  // export gives an empty hive.
  static RegistryHive Parse(std::string_view fileBytes);

  // A key exists when the file names it or a key below it.
  bool HasKey(const std::wstring& keyPath) const;
  // The default value is named by the empty text; null when missing.
  const RegistryValue* Value(const std::wstring& keyPath, const std::wstring& name) const;

  static std::wstring Fold(std::wstring_view text);

 private:
  // Only the keys the file names; their ancestors are found by prefix.
  std::map<std::wstring, std::map<std::wstring, RegistryValue>> keys_;
};

// The hive of the current prefix, read at its first use in this process. A
// missing file, or one that cannot be held in memory or parsed, is an empty
// hive.
std::shared_ptr<const RegistryHive> MachineHive();

// Makes the next MachineHive() read the file again: for tests that rewrite
// system.reg within one process.
void ForgetMachineHive();

// RegQueryValueExW's data rule (above) applied to one value.
LONG CopyValueData(const RegistryValue& value, LPBYTE data, LPDWORD dataSize);

// A value's data read as UTF-16 text up to its first NUL (any type).
std::wstring TextOf(const RegistryValue& value);
// The number of a REG_DWORD value; nullopt for any other type or size.
std::optional<DWORD> DwordOf(const RegistryValue& value);

// Reads one value of HKEY_LOCAL_MACHINE\keyPath as text (string types only),
// stopping at the first NUL.
std::optional<std::wstring> ReadMachineString(const std::wstring& keyPath, const std::wstring& name);
// Reads one REG_DWORD value of HKEY_LOCAL_MACHINE\keyPath.
std::optional<DWORD> ReadMachineDword(const std::wstring& keyPath, const std::wstring& name);

}  // namespace platform
