#include "registry.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "file_read.h"
#include "prefix.h"

namespace platform {
namespace {

// An open key: its path below HKEY_LOCAL_MACHINE and the hive as it was read
// when the key was opened.
struct OpenKey {
  std::wstring path;
  RegistryHive hive;
};

std::mutex g_keysMutex;
// Holds the address of each key between open and close. A handle is looked up here before its
// pointer is followed.
std::set<OpenKey*> g_openKeys;

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// Outer backslashes of the subkey are dropped: "SOFTWARE" and "\Microsoft\" give
// "SOFTWARE\Microsoft". A null or empty subkey names the base key itself.
std::wstring JoinKeyPath(const std::wstring& base, const wchar_t* subKey) {
  std::wstring sub = subKey ? subKey : L"";
  while (!sub.empty() && sub.front() == L'\\') sub.erase(0, 1);
  while (!sub.empty() && sub.back() == L'\\') sub.pop_back();
  if (base.empty()) return sub;
  if (sub.empty()) return base;
  return base + L"\\" + sub;
}

// Resolves a key handle to the key it names, reading the file for the
// predefined root. Returns false for a handle that is no key of ours.
bool ResolveKey(HKEY key, std::wstring& path, std::shared_ptr<const RegistryHive>& hive) {
  if (key == HKEY_LOCAL_MACHINE) {
    path.clear();
    hive = std::make_shared<RegistryHive>(LoadMachineHive());
    return true;
  }
  std::lock_guard<std::mutex> lock(g_keysMutex);
  auto* open = reinterpret_cast<OpenKey*>(key);
  if (!g_openKeys.count(open)) return false;
  path = open->path;
  // The hive is copied under the lock, so the caller can go on reading it after another thread
  // closes the key.
  hive = std::make_shared<RegistryHive>(open->hive);
  return true;
}

bool IsPredefined(HKEY key) {
  const auto value = reinterpret_cast<ULONG_PTR>(key);
  return value >= 0x80000000 && value <= 0x80000006;
}

}  // namespace

RegistryHive LoadMachineHive() {
  const auto bytes = ReadWholeFile(MachinePrefix() + "/system.reg");
  if (!bytes) return RegistryHive();
  // The file is read every time, but parsing is most of the cost and a start
  // reads the same bytes many times: bytes equal to the last ones give the
  // hive parsed from them.
  static std::mutex mutex;
  static std::optional<std::pair<std::string, RegistryHive>> last;
  std::lock_guard<std::mutex> lock(mutex);
  if (!last || last->first != *bytes) last.emplace(*bytes, RegistryHive::Parse(*bytes));
  return last->second;
}

std::optional<std::wstring> ReadMachineString(const std::wstring& keyPath, const std::wstring& name) {
  const auto value = LoadMachineHive().Value(keyPath, name);
  if (!value || !IsStringType(value->type)) return std::nullopt;
  std::wstring text;
  // Joins two bytes to a unit, low byte first, so 41 00 42 00 00 00 reads as "AB". An odd last
  // byte is ignored.
  for (size_t i = 0; i + 1 < value->bytes.size(); i += 2) {
    const wchar_t unit = static_cast<wchar_t>(value->bytes[i] | (value->bytes[i + 1] << 8));
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

std::optional<DWORD> ReadMachineDword(const std::wstring& keyPath, const std::wstring& name) {
  const auto value = LoadMachineHive().Value(keyPath, name);
  if (!value || value->type != REG_DWORD || value->bytes.size() != 4) return std::nullopt;
  DWORD number = 0;
  // Starts at the highest byte because the data is little-endian: 65 4A 00 00 gives 0x4A65, which
  // is 19045.
  for (int i = 3; i >= 0; --i) number = (number << 8) | value->bytes[static_cast<size_t>(i)];
  return number;
}

}  // namespace platform

using platform::OpenKey;

extern "C" LONG WINAPI RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM desired,
                                      PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::wstring basePath;
  std::shared_ptr<const platform::RegistryHive> hive;
  // The other predefined roots are real handles with nothing below them here, hence "not found"
  // and not "invalid handle".
  if (platform::IsPredefined(key) && key != HKEY_LOCAL_MACHINE) return ERROR_FILE_NOT_FOUND;
  if (!platform::ResolveKey(key, basePath, hive)) return ERROR_INVALID_HANDLE;
  // A fresh read for keys below an open one too: the file is the truth.
  const platform::RegistryHive current = platform::LoadMachineHive();
  const std::wstring path = platform::JoinKeyPath(basePath, subKey);
  if (!current.HasKey(path)) return ERROR_FILE_NOT_FOUND;
  // The set holds plain pointers, so the key lives until RegCloseKey deletes it. Later changes to
  // the file do not show through this handle.
  auto* open = new OpenKey{path, current};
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
  const auto value = hive->Value(path, valueName ? valueName : L"");
  if (!value) return ERROR_FILE_NOT_FOUND;
  if (type) *type = value->type;

  const bool wide = platform::IsStringType(value->type);
  // Rounds up so that an odd last byte still gets a unit: 5 bytes make 3 units, which take 12
  // bytes where WCHAR has four.
  const size_t units = (value->bytes.size() + 1) / 2;
  const size_t needed = wide ? units * sizeof(WCHAR) : value->bytes.size();
  if (!dataSize) return ERROR_SUCCESS;
  // The caller's size must be saved before it is overwritten. The needed size is reported even
  // when data is null or too small, so a caller can ask first and allocate then.
  const DWORD available = *dataSize;
  *dataSize = static_cast<DWORD>(needed);
  if (!data) return ERROR_SUCCESS;
  if (available < needed) return ERROR_MORE_DATA;
  if (wide) {
    for (size_t i = 0; i < units; ++i) {
      const BYTE low = value->bytes[2 * i];
      const BYTE high = 2 * i + 1 < value->bytes.size() ? value->bytes[2 * i + 1] : 0;
      const WCHAR unit = static_cast<WCHAR>(low | (high << 8));
      // memcpy, because the caller's byte buffer need not be aligned for WCHAR.
      std::memcpy(data + i * sizeof(WCHAR), &unit, sizeof unit);
    }
  } else if (needed) {
    std::memcpy(data, value->bytes.data(), needed);
  }
  return ERROR_SUCCESS;
}

extern "C" LONG WINAPI RegCloseKey(HKEY key) {
  if (platform::IsPredefined(key)) return ERROR_SUCCESS;
  auto* open = reinterpret_cast<OpenKey*>(key);
  {
    std::lock_guard<std::mutex> lock(platform::g_keysMutex);
    // Erasing under the lock lets just one of two concurrent closes reach the delete. After it,
    // ResolveKey no longer finds the key, so the delete can run unlocked.
    if (!platform::g_openKeys.erase(open)) return ERROR_INVALID_HANDLE;
  }
  delete open;
  return ERROR_SUCCESS;
}
