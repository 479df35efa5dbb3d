/*
 * Finds the folder of the emulated machine and makes it on first use. MachinePrefix works out the
 * path from the environment; if nothing exists there, CreatePrefix fills a scratch folder and
 * renames it into place. Errors on the way are not reported to the caller.
 */
#include "prefix.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "fd.h"

namespace platform {
namespace {

// Windows 10 22H2, as regedit exports it.
const char kDefaultSystemRegistry[] =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion]\r\n"
    "\"CurrentMajorVersionNumber\"=dword:0000000a\r\n"
    "\"CurrentMinorVersionNumber\"=dword:00000000\r\n"
    "\"CurrentBuildNumber\"=\"19045\"\r\n"
    "\"UBR\"=dword:00000edb\r\n"
    "\"CurrentVersion\"=\"6.3\"\r\n"
    "\"SystemRoot\"=\"C:\\\\Windows\"\r\n"
    "\r\n";

// An unset variable and an empty one both come back as empty text, so callers need only test
// empty().
std::string NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string HomeFolder() {
  std::string home = NonEmptyEnv("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = getpwuid(getuid())) {
    if (pw->pw_dir) return pw->pw_dir;
  }
  return "/";
}

// Trailing slashes must go because CreatePrefix appends ".new-XXXXXX" to this path: after a slash,
// the scratch folder would land inside the prefix instead of beside it.
std::string ResolvePrefix() {
  std::string prefix = NonEmptyEnv(PLATFORM_PREFIX_ENV);
  if (prefix.empty()) {
    std::string data = NonEmptyEnv("XDG_DATA_HOME");
    if (data.empty()) data = HomeFolder() + "/.local/share";
    prefix = data + "/" + PLATFORM_PREFIX_DIR;
  }
  while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
  return prefix;
}

// lstat does not follow links, so a dangling symlink counts as existing and is left alone.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Creates the folders above the last component only, since the rename supplies that one. Results
// are ignored: existing parents fail harmlessly, and a real failure makes mkdtemp fail next.
void MakeParents(const std::string& path) {
  for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
    mkdir(path.substr(0, pos).c_str(), 0755);
  }
}

bool WriteNewFile(const std::string& path, const char* text) {
  UniqueFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (!fd) return false;
  const size_t length = std::strlen(text);
  size_t done = 0;
  while (done < length) {
    const ssize_t n = write(fd.get(), text + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// rmdir removes only empty folders, so the contents go first.
void RemoveScratch(const std::string& dir) {
  unlink((dir + "/system.reg").c_str());
  rmdir((dir + "/drive_c").c_str());
  rmdir(dir.c_str());
}

// Builds the prefix in a scratch sibling and renames it into place, so that a
// concurrent start never sees a half-made prefix and the first one wins.
void CreatePrefix(const std::string& prefix) {
  MakeParents(prefix);
  std::string scratch = prefix + ".new-XXXXXX";
  if (!mkdtemp(scratch.data())) return;
  // mkdtemp creates the folder for its owner only, and the rename keeps the mode.
  chmod(scratch.c_str(), 0755);
  const bool made = mkdir((scratch + "/drive_c").c_str(), 0755) == 0 &&
                    WriteNewFile(scratch + "/system.reg", kDefaultSystemRegistry);
  // The rename fails when another start has already put a filled prefix there; this one then drops
  // its own scratch.
  if (!made || rename(scratch.c_str(), prefix.c_str()) != 0) RemoveScratch(scratch);
}

}  // namespace

std::string MachinePrefix() {
  const std::string prefix = ResolvePrefix();
  if (!Exists(prefix)) CreatePrefix(prefix);
  return prefix;
}

const char* DefaultSystemRegistry() { return kDefaultSystemRegistry; }

}  // namespace platform
