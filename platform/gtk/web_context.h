// The one web context of the process, made on first use.
#pragma once

#include <windows.h>

#include <webkit2/webkit2.h>

namespace platform::gtk {

WebKitWebContext* SharedWebContext();

// Settings of the web engine that must be made before GTK starts.
void PrepareWebEngine();

// Starts the context's web process while the first window is still being
// made, with a blank page in a view of its own (once per process). The first
// real view is made related to it, so it shares that process, and then lets
// the blank view go.
void StartWebProcess();
WebKitWebView* StarterView();
void ReleaseStarterView();

}  // namespace platform::gtk
