// The one web context of the process, made on first use.
#pragma once

#include <windows.h>

#include <webkit2/webkit2.h>

namespace platform::gtk {

WebKitWebContext* SharedWebContext();

// Settings of the web engine that must be made before GTK starts.
void PrepareWebEngine();

}  // namespace platform::gtk
