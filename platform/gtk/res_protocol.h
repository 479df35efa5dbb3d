// The res: protocol on a web context: the executable's resources by type and
// name, never a file from disk.
#pragma once

#include <windows.h>

#include <webkit2/webkit2.h>

namespace platform::gtk {

void RegisterResScheme(WebKitWebContext* context);

}  // namespace platform::gtk
