#include "registry.h"

#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>

#include "file_read.h"
#include "prefix.h"

namespace platform {
namespace {

// An open key: its path below HKEY_LOCAL_MACHINE and the hive it was opened
// in, shared with the process's reading.
struct OpenKey {
  std::wstring path;
  std::shared_ptr<const RegistryHive> hive;
};

std::mutex g_keysMutex;
std::set<OpenKey*> g_openKeys;

// The one reading of system.reg, with the prefix it was read from: a process
// that switches prefix (only tests do) reads the other machine's file.
std::mutex g_hiveMutex;
std::string g_hivePrefix;
std::shared_ptr<const RegistryHive> g_hive;

// The widest registry numbers, REG_QWORD; see the rule in registry.h.
constexpr DWORD kWidestNumber = sizeof(ULONGLONG);

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

std::wstring JoinKeyPath(const std::wstring& base, const wchar_t* subKey) {
  std::wstring sub = subKey ? subKey : L"";
  while (!sub.empty() && sub.front() == L'\\') sub.erase(0, 1);
  while (!sub.empty() && sub.back() == L'\\') sub.pop_back();
  if (base.empty()) return sub;
  if (sub.empty()) return base;
  return base + L"\\" + sub;
}

// Resolves a key handle to the key it names. Returns false for a handle that
// is no key of ours.
bool ResolveKey(HKEY key, std::wstring& path, std::shared_ptr<const RegistryHive>& hive) {
  if (key == HKEY_LOCAL_MACHINE) {
    path.clear();
    hive = MachineHive();
    return true;
  }
  std::lock_guard<std::mutex> lock(g_keysMutex);
  auto* open = reinterpret_cast<OpenKey*>(key);
  if (!g_openKeys.count(open)) return false;
  path = open->path;
  hive = open->hive;
  return true;
}

bool IsPredefined(HKEY key) {
  const auto value = reinterpret_cast<ULONG_PTR>(key);
  return value >= 0x80000000 && value <= 0x80000006;
}

RegistryHive LoadHive(const std::string& file) {
  // Whatever the file is, the machine then has an empty registry and the run
  // goes on.
  try {
    const auto bytes = ReadWholeFile(file);
    return bytes ? RegistryHive::Parse(*bytes) : RegistryHive();
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return RegistryHive();
}

WCHAR UnitAt(const std::vector<BYTE>& bytes, size_t unit) {
  const BYTE low = bytes[2 * unit];
  const BYTE high = 2 * unit + 1 < bytes.size() ? bytes[2 * unit + 1] : 0;
  return static_cast<WCHAR>(low | (high << 8));
}

}  // namespace

std::shared_ptr<const RegistryHive> MachineHive() {
  const std::string prefix = MachinePrefix();
  std::lock_guard<std::mutex> lock(g_hiveMutex);
  if (!g_hive || g_hivePrefix != prefix) {
    g_hive.reset();  // the old reading goes before the new one is made
    g_hive = std::make_shared<const RegistryHive>(LoadHive(prefix + "/system.reg"));
    g_hivePrefix = prefix;
  }
  return g_hive;
}

void ForgetMachineHive() {
  std::lock_guard<std::mutex> lock(g_hiveMutex);
  g_hive.reset();
}

LONG CopyValueData(const RegistryValue& value, LPBYTE data, LPDWORD dataSize) {
  if (!dataSize) return ERROR_SUCCESS;
  const DWORD available = *dataSize;
  const size_t bytes = value.bytes.size();
  if (data && available <= kWidestNumber && bytes <= kWidestNumber) {
    *dataSize = static_cast<DWORD>(bytes);
    if (available < bytes) return ERROR_MORE_DATA;
    if (bytes) std::memcpy(data, value.bytes.data(), bytes);
    return ERROR_SUCCESS;
  }
  const size_t units = (bytes + 1) / 2;
  const size_t needed = units * sizeof(WCHAR);
  *dataSize = static_cast<DWORD>(needed);
  if (!data) return ERROR_SUCCESS;
  if (available < needed) return ERROR_MORE_DATA;
  for (size_t i = 0; i < units; ++i) {
    const WCHAR unit = UnitAt(value.bytes, i);
    std::memcpy(data + i * sizeof(WCHAR), &unit, sizeof unit);
  }
  return ERROR_SUCCESS;
}

std::wstring TextOf(const RegistryValue& value) {
  std::wstring text;
  for (size_t i = 0; 2 * i < value.bytes.size(); ++i) {
    const WCHAR unit = UnitAt(value.bytes, i);
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

std::optional<DWORD> DwordOf(const RegistryValue& value) {
  if (value.type != REG_DWORD || value.bytes.size() != sizeof(DWORD)) return std::nullopt;
  DWORD number = 0;
  for (int i = 3; i >= 0; --i) number = (number << 8) | value.bytes[static_cast<size_t>(i)];
  return number;
}

std::optional<std::wstring> ReadMachineString(const std::wstring& keyPath, const std::wstring& name) {
  const auto hive = MachineHive();
  const RegistryValue* value = hive->Value(keyPath, name);
  if (!value || !IsStringType(value->type)) return std::nullopt;
  return TextOf(*value);
}

std::optional<DWORD> ReadMachineDword(const std::wstring& keyPath, const std::wstring& name) {
  const auto hive = MachineHive();
  const RegistryValue* value = hive->Value(keyPath, name);
  if (!value) return std::nullopt;
  return DwordOf(*value);
}

}  // namespace platform

using platform::OpenKey;

extern "C" LONG WINAPI RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM desired,
                                      PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::wstring basePath;
  std::shared_ptr<const platform::RegistryHive> hive;
  if (platform::IsPredefined(key) && key != HKEY_LOCAL_MACHINE) return ERROR_FILE_NOT_FOUND;
  if (!platform::ResolveKey(key, basePath, hive)) return ERROR_INVALID_HANDLE;
  const std::wstring path = platform::JoinKeyPath(basePath, subKey);
  if (!hive->HasKey(path)) return ERROR_FILE_NOT_FOUND;
  auto* open = new OpenKey{path, hive};
  std::lock_guard<std::mutex> lock(platform::g_keysMutex);
  platform::g_openKeys.insert(open);
  *result = reinterpret_cast<HKEY>(open);
  return ERROR_SUCCESS;
}

extern "C" LONG WINAPI RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type,
                                         LPBYTE data, LPDWORD dataSize) {
  if (reserved || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
  std::wstring path;
  std::shared_ptr<const platform::RegistryHive> hive;
  if (platform::IsPredefined(key) && key != HKEY_LOCAL_MACHINE) return ERROR_FILE_NOT_FOUND;
  if (!platform::ResolveKey(key, path, hive)) return ERROR_INVALID_HANDLE;
  const platform::RegistryValue* value = hive->Value(path, valueName ? valueName : L"");
  if (!value) return ERROR_FILE_NOT_FOUND;
  if (type) *type = value->type;
  return platform::CopyValueData(*value, data, dataSize);
}

extern "C" LONG WINAPI RegCloseKey(HKEY key) {
  if (platform::IsPredefined(key)) return ERROR_SUCCESS;
  auto* open = reinterpret_cast<OpenKey*>(key);
  {
    std::lock_guard<std::mutex> lock(platform::g_keysMutex);
    if (!platform::g_openKeys.erase(open)) return ERROR_INVALID_HANDLE;
  }
  delete open;
  return ERROR_SUCCESS;
}
