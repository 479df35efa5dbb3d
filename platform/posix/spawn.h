// Starting a detached process. The started process is a grandchild: the
// intermediate child exits at once and is reaped here, so no zombie is left
// and the process outlives this one.
#pragma once

#include <windows.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

struct SpawnRequest {
  std::string executable;          // host path handed to execve
  std::vector<std::string> argv;   // argv[0] included
  std::string directory;           // working folder; empty keeps ours
  // The executable is pkexec: wait until it has started the program or has
  // given up (126 or 127: the elevation was refused or failed).
  bool elevation = false;
};

struct SpawnResult {
  DWORD error = ERROR_SUCCESS;  // a Windows error code
  pid_t pid = -1;               // the started process
};

SpawnResult SpawnDetached(const SpawnRequest& request);

}  // namespace platform
