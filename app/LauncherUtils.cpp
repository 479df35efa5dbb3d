/*
 * Answers questions about the machine and the launcher from Windows calls and the constants in
 * Product.h. The consent question takes the longest path: it goes through
 * ReadMachineRegistryString, which widens the product word, opens the key in a scoped holder and
 * reads a single value. The singleton keeps no data between calls, so its members can be called in
 * any order.
 */
#include "LauncherUtils.h"

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <cwctype>

#include "Product.h"

namespace {

constexpr UINT kSystemDirectoryUnits = 260;
constexpr wchar_t kFallbackDrive[] = L"C:";
constexpr wchar_t kConsentValueName[] = L"joinedimprovementprogram";
constexpr wchar_t kConsentYes[] = L"true";

// Closes a registry key when the reading is done, on every road.
class OpenedKey {
 public:
  OpenedKey(HKEY root, const std::wstring& subKey) {
    // Null is the one sign of a key that is not open, and both IsOpen and the destructor rely on
    // it.
    if (RegOpenKeyExW(root, subKey.c_str(), 0, KEY_READ, &key_) != ERROR_SUCCESS) key_ = nullptr;
  }
  ~OpenedKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  // A copy would close the same handle a second time.
  OpenedKey(const OpenedKey&) = delete;
  OpenedKey& operator=(const OpenedKey&) = delete;

  bool IsOpen() const { return key_ != nullptr; }
  HKEY Get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

LauncherUtils& LauncherUtils::GetInstance() {
  static LauncherUtils instance;
  return instance;
}

std::wstring LauncherUtils::GetSystemDrive() const {
  WCHAR directory[kSystemDirectoryUnits] = {};
  const UINT length = GetSystemDirectoryW(directory, kSystemDirectoryUnits);
  std::wstring drive;
  // 0 is a failure; 260 or more is the size the directory would need.
  if (length != 0 && length < kSystemDirectoryUnits) {
    const std::wstring text(directory, wcsnlen(directory, kSystemDirectoryUnits));
    const std::wstring::size_type backslash = text.find(L'\\');
    // For C:\Windows\system32 this gives C: without the backslash, so callers add their own. A
    // path that starts with a backslash gives empty text and ends in the fallback below.
    if (backslash != std::wstring::npos) drive = text.substr(0, backslash);
  }
  if (drive.empty()) drive = kFallbackDrive;
  return drive;
}

std::wstring LauncherUtils::GetVersion() const {
  std::wstring version;
  for (unsigned number : product::kVersionNumbers) {
    if (!version.empty()) version += L'.';
    version += std::to_wstring(number);
  }
  return version;
}

bool LauncherUtils::IsJoinedImprovementProgram() const {
  // A failed read gives empty text, which differs from the expected word and so counts as no
  // consent.
  return ReadMachineRegistryString(kConsentValueName) == kConsentYes;
}

std::wstring LauncherUtils::ReadMachineRegistryString(const std::wstring& valueName) const {
  const std::wstring productWord = ToWide(product::kProductWord);
  const OpenedKey key(HKEY_LOCAL_MACHINE, L"SOFTWARE\\" + productWord + L"\\" + productWord);
  if (!key.IsOpen()) return {};

  // 1024 units; data that does not fit makes the query fail.
  WCHAR data[1024] = {};
  // Counted in bytes, not units: 2048 on the way in.
  DWORD size = sizeof(data);
  if (RegQueryValueExW(key.Get(), valueName.c_str(), nullptr, nullptr,
                       reinterpret_cast<LPBYTE>(data), &size) != ERROR_SUCCESS) {
    return {};
  }
  // Registry text may be stored without a final NUL, so the count is bounded by the buffer.
  return std::wstring(data, wcsnlen(data, sizeof(data) / sizeof(data[0])));
}

bool LauncherUtils::FileExists(const std::wstring& path) const {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring LauncherUtils::ToWide(const std::string& text) const {
  std::wstring wide;
  wide.reserve(text.size());
  // The step through unsigned char prevents sign extension: where char is signed, byte 0xE9 would
  // otherwise become 0xFFE9 instead of 0x00E9.
  for (char byte : text) wide += static_cast<wchar_t>(static_cast<unsigned char>(byte));
  return wide;
}

bool IsMainBrand() { return std::strcmp(product::kProductWord, product::kMainBrandWord) == 0; }

std::wstring GetAppId() { return IsMainBrand() ? product::kMainBrandAppId : product::kOtherBrandAppId; }

std::wstring ToUpperCopy(const std::wstring& text) {
  std::wstring upper(text);
  for (wchar_t& unit : upper) unit = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(unit)));
  return upper;
}
