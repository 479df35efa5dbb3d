// The machine prefix: the folder that describes the emulated Windows machine
// (drive_c/ for C:\, system.reg for HKEY_LOCAL_MACHINE). Resolved from the
// environment on every call so that a process (or a test) can switch it.
#pragma once

#include <string>

namespace platform {

// The prefix's host path, without a trailing slash. A missing prefix is
// created with the defaults first; an existing one is never changed. When the
// prefix cannot be created the path is still returned (reads then find
// nothing there).
std::string MachinePrefix();

// The text of the default system.reg of a new prefix.
const char* DefaultSystemRegistry();

}  // namespace platform
