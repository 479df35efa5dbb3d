// Shared pieces of the POSIX stand-in's tests: a temporary machine prefix per
// test, and small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace posix_test {

std::string MakeTempDir();
void RemoveTree(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes, unsigned mode = 0644);
std::string ReadFile(const std::string& path);
bool PathExists(const std::string& path);

// UTF-16LE bytes with a byte order mark, as regedit writes its exports.
std::string Utf16LeWithBom(const std::wstring& text);

// Each test gets a prefix path in a fresh temporary folder; the prefix itself
// does not exist until the stand-in creates it or the test writes into it.
class PrefixTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes <prefix>/system.reg (creating the prefix folder).
  void WriteRegistry(const std::string& bytes);

  std::string root_;
  std::string prefix_;
};

}  // namespace posix_test
