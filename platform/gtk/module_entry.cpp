// The module's entry points, looked up by the executable's loader.
#include "browser_engine.h"
#include "window_backend.h"

extern "C" __attribute__((visibility("default"))) platform::WindowBackend* platform_gtk_window_backend() {
  return &platform::Backend();
}

extern "C" __attribute__((visibility("default"))) platform::BrowserEngineFactory* platform_gtk_browser_factory() {
  return &platform::BrowserEngines();
}
