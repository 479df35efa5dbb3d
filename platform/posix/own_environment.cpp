#include "own_environment.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

extern char** environ;

namespace platform {
namespace {

std::mutex g_mutex;

std::set<std::string>& OwnNames() {
  static std::set<std::string> names;
  return names;
}

}  // namespace

void SetOwnEnvironmentDefault(const char* name, const char* value) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (std::getenv(name)) return;
  if (setenv(name, value, 0) == 0) OwnNames().insert(name);
}

std::vector<std::string> EnvironmentForStartedPrograms() {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<std::string> entries;
  for (char** entry = environ; entry && *entry; ++entry) {
    const char* equals = std::strchr(*entry, '=');
    const std::string name(*entry, equals ? static_cast<size_t>(equals - *entry) : std::strlen(*entry));
    if (!OwnNames().count(name)) entries.emplace_back(*entry);
  }
  return entries;
}

}  // namespace platform
