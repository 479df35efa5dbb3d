#include "posix_test_support.h"

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "registry.h"

namespace posix_test {

std::string MakeTempDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/posix-platform-XXXXXX";
  // mkdtemp replaces the X characters in place, so the returned string is the real folder name.
  if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
  return pattern;
}

void RemoveTree(const std::string& path) {
  // FTW_DEPTH visits contents before their folder, as remove needs empty folders, and FTW_PHYS
  // keeps the walk from following links. Returning 0 continues past entries that could not be
  // removed.
  nftw(
      path.c_str(),
      [](const char* p, const struct stat*, int, struct FTW*) { return remove(p) == 0 ? 0 : 0; }, 16,
      FTW_DEPTH | FTW_PHYS);
}

void WriteFile(const std::string& path, const std::string& bytes, unsigned mode) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  // Set explicitly because the umask and an existing file's old mode would otherwise decide.
  chmod(path.c_str(), mode);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool PathExists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a dangling link counts as existing.
  return lstat(path.c_str(), &st) == 0;
}

std::string Utf16LeWithBom(const std::wstring& text) {
  std::string bytes = "\xFF\xFE";
  for (wchar_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>((unit >> 8) & 0xFF));
  }
  return bytes;
}

void PrefixTest::SetUp() {
  root_ = MakeTempDir();
  prefix_ = root_ + "/prefix";
  setenv(POSIX_TEST_PREFIX_ENV, prefix_.c_str(), 1);
  platform::ForgetMachineHive();
}

void PrefixTest::TearDown() {
  unsetenv(POSIX_TEST_PREFIX_ENV);
  RemoveTree(root_);
}

void PrefixTest::WriteRegistry(const std::string& bytes) {
  mkdir(prefix_.c_str(), 0755);
  WriteFile(prefix_ + "/system.reg", bytes);
  // A process reads the registry once; this one rewrites it.
  platform::ForgetMachineHive();
}

}  // namespace posix_test

namespace {

// A test that forgets its own prefix must still never reach the user's
// default one: the fallback location is a folder of this test process.
struct DefaultPrefixGuard {
  DefaultPrefixGuard() : folder(posix_test::MakeTempDir()) { setenv("XDG_DATA_HOME", folder.c_str(), 1); }
  ~DefaultPrefixGuard() { posix_test::RemoveTree(folder); }
  std::string folder;
};

const DefaultPrefixGuard g_guard;

}  // namespace
