/*
 * Hands out heap objects as process handles and keeps their addresses in a locked set, which
 * decides whether a handle is valid.
 */
#include "handles.h"

#include <mutex>
#include <set>

namespace platform {
namespace {

struct ProcessObject {
  pid_t pid;
};

std::mutex g_handlesMutex;
std::set<ProcessObject*> g_processes;

}  // namespace

HANDLE NewProcessHandle(pid_t pid) {
  auto* object = new ProcessObject{pid};
  std::lock_guard<std::mutex> lock(g_handlesMutex);
  g_processes.insert(object);
  return object;
}

pid_t ProcessIdOfHandle(HANDLE handle) {
  std::lock_guard<std::mutex> lock(g_handlesMutex);
  auto* object = static_cast<ProcessObject*>(handle);
  // The object is read only after the set has matched its address.
  return g_processes.count(object) ? object->pid : -1;
}

}  // namespace platform

extern "C" BOOL WINAPI CloseHandle(HANDLE handle) {
  auto* object = static_cast<platform::ProcessObject*>(handle);
  {
    std::lock_guard<std::mutex> lock(platform::g_handlesMutex);
    if (!platform::g_processes.erase(object)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  // Already out of the set, so later lookups cannot reach the object while it is freed.
  delete object;
  return TRUE;
}
