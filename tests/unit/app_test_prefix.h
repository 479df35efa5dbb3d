// A machine prefix in a temporary folder for tests that reach the platform:
// VELTROLAUNCHER_PREFIX points at it while the object lives.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "registry.h"

namespace app_test {

// Registry lines in regedit's export format.
inline std::string RegQuoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    // Unescaped, a quote inside the text would end the string early; C:\Windows is written with
    // two backslashes.
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

inline std::string RegSz(const std::string& name, const std::string& value) {
  return RegQuoted(name) + "=" + RegQuoted(value) + "\n";
}

inline std::string RegDword(const std::string& name, uint32_t value) {
  // Eight hex digits and the NUL fill the buffer exactly: 3803 gives 00000edb.
  char digits[9];
  std::snprintf(digits, sizeof(digits), "%08x", value);
  return RegQuoted(name) + "=dword:" + digits + "\n";
}

// hex(N): bytes; for strings, UTF-16LE units with the terminating NUL.
inline std::string RegHex(const std::string& name, int type, const std::vector<uint8_t>& bytes) {
  std::string line = RegQuoted(name) + "=hex(" + std::to_string(type) + "):";
  for (size_t i = 0; i < bytes.size(); ++i) {
    char byte[4];
    std::snprintf(byte, sizeof(byte), "%02x", bytes[i]);
    // The comma goes in front of each byte but the first, so bytes 1 and 2 give 01,02 with no
    // trailing comma.
    line += (i == 0 ? "" : ",") + std::string(byte);
  }
  return line + "\n";
}

inline std::vector<uint8_t> Utf16LeWithNul(const std::string& ascii) {
  std::vector<uint8_t> bytes;
  // A zero high byte is right for ASCII only; "A" becomes 41 00 00 00.
  for (char c : ascii) {
    bytes.push_back(static_cast<uint8_t>(c));
    bytes.push_back(0);
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

inline std::string RegKey(const std::string& path) { return "\n[HKEY_LOCAL_MACHINE\\" + path + "]\n"; }

class TemporaryPrefix {
 public:
  TemporaryPrefix() {
    std::string pattern = (std::filesystem::temp_directory_path() / "app-prefix-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    root_ = pattern;
    std::filesystem::create_directories(root_ / "drive_c");
    const char* previous = std::getenv("VELTROLAUNCHER_PREFIX");
    if (previous != nullptr) previous_ = previous;
    hadPrevious_ = previous != nullptr;
    setenv("VELTROLAUNCHER_PREFIX", root_.c_str(), 1);
    platform::ForgetMachineHive();
  }
  ~TemporaryPrefix() {
    if (hadPrevious_) {
      setenv("VELTROLAUNCHER_PREFIX", previous_.c_str(), 1);
    } else {
      unsetenv("VELTROLAUNCHER_PREFIX");
    }
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TemporaryPrefix(const TemporaryPrefix&) = delete;
  TemporaryPrefix& operator=(const TemporaryPrefix&) = delete;

  // The registry: the header line, then the given key and value lines.
  void WriteRegistry(const std::string& body) const {
    std::ofstream(root_ / "system.reg") << "Windows Registry Editor Version 5.00\n" << body;
    // A process reads the registry once; this one rewrites it.
    platform::ForgetMachineHive();
  }

  const std::filesystem::path& Root() const { return root_; }

 private:
  std::filesystem::path root_;
  std::string previous_;
  bool hadPrevious_ = false;
};

inline const char kCurrentVersionKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
inline const char kProductKey[] = "SOFTWARE\\Quarnel\\Quarnel";

}  // namespace app_test
