// The launcher's questions to its machine and about itself. Every answer is
// computed afresh and has a fixed fallback; nothing here reports a failure.
#pragma once

#include <string>

class LauncherUtils {
 public:
  static LauncherUtils& GetInstance();

  LauncherUtils(const LauncherUtils&) = delete;
  LauncherUtils& operator=(const LauncherUtils&) = delete;

  // The drive part of the system directory, such as "C:"; "C:" when the
  // system directory cannot be read or has no drive part. Never empty.
  std::wstring GetSystemDrive() const;

  // "26.5.16.0".
  std::wstring GetVersion() const;

  // True exactly when "joinedimprovementprogram" reads "true" (case and
  // blanks significant).
  bool IsJoinedImprovementProgram() const;

  // The value's data under HKLM\SOFTWARE\<product>\<product>, read as UTF-16
  // text up to its first NUL whatever its type; empty on any failure.
  std::wstring ReadMachineRegistryString(const std::wstring& valueName) const;

  // True for an existing file or folder.
  bool FileExists(const std::wstring& path) const;

  // One unit per byte. Bytes 0x80 to 0xFF become the unit of the same value
  // (Latin-1), the inverse of how log text is narrowed.
  std::wstring ToWide(const std::string& text) const;

 private:
  LauncherUtils() = default;
  ~LauncherUtils() = default;
};

// These three run inside static initialisers, so they rely on nothing that
// static initialisation builds.
bool IsMainBrand();
std::wstring GetAppId();
// Each unit through the runtime's towupper in the "C" locale: only a to z change.
std::wstring ToUpperCopy(const std::wstring& text);
