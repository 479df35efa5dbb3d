// Shell execution: the file is executed directly (never through a shell),
// "runas" through pkexec unless the process is root already, "open" through
// xdg-open.
#pragma once

#include <optional>

namespace platform {

// Lets tests take the road of a process that is not root (nullopt: ask the
// system).
void SetElevatedForTesting(std::optional<bool> elevated);

}  // namespace platform
