// Backend() and BrowserEngines() of the executable: the GTK and WebKit
// backend lives in a module beside the executable, loaded when a window is
// first needed. A start that never opens a window (the run-once flag rule)
// thus never pays for loading the toolkit and the web engine.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "browser_engine.h"
#include "window_backend.h"

namespace {

// Stands in when the module cannot be loaded: no window can be created, so
// the program ends as it does without a display.
class UnavailableBackend final : public platform::WindowBackend {
 public:
  bool Create(platform::WindowRecord&) override { return false; }
  void Destroy(platform::WindowRecord&) override {}
  void ApplyGeometry(platform::WindowRecord&) override {}
  void ApplyShow(platform::WindowRecord&, platform::ShowState) override {}
  void ApplyTitle(platform::WindowRecord&) override {}
  void ApplyAlpha(platform::WindowRecord&) override {}
  void ApplyEnabled(platform::WindowRecord&) override {}
  void ApplyFocus(platform::WindowRecord&) override {}
  void ApplyForeground(platform::WindowRecord&) override {}
  void BeginDrag(platform::WindowRecord&, int) override {}
  platform::FrameExtents Frame(const platform::WindowRecord&) override { return {}; }
  RECT DesktopRect() override { return {0, 0, 0, 0}; }
  POINT CursorPos() override { return {0, 0}; }
  void WaitForMessages() override {}
};

class UnavailableFactory final : public platform::BrowserEngineFactory {
 public:
  std::unique_ptr<platform::BrowserEngine> CreateEngine(HWND, const RECT&, platform::BrowserSite&) override {
    return nullptr;
  }
};

struct LoadedBackend {
  platform::WindowBackend* windows;
  platform::BrowserEngineFactory* browsers;
};

std::string ExecutableFolder() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (n <= 0) return ".";
  std::string folder(path, static_cast<size_t>(n));
  size_t slash = folder.rfind('/');
  return slash == std::string::npos ? "." : folder.substr(0, slash);
}

LoadedBackend Load() {
  static UnavailableBackend unavailableWindows;
  static UnavailableFactory unavailableBrowsers;
  const std::string path = ExecutableFolder() + "/" PLATFORM_GTK_MODULE;
  // Never unloaded: GTK and WebKit cannot be torn down within a process.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  using WindowsEntry = platform::WindowBackend* (*)();
  using BrowsersEntry = platform::BrowserEngineFactory* (*)();
  auto windows = module ? reinterpret_cast<WindowsEntry>(dlsym(module, "platform_gtk_window_backend")) : nullptr;
  auto browsers = module ? reinterpret_cast<BrowsersEntry>(dlsym(module, "platform_gtk_browser_factory")) : nullptr;
  if (!windows || !browsers) {
    std::fprintf(stderr, "window backend %s cannot be loaded: %s\n", path.c_str(), dlerror());
    return {&unavailableWindows, &unavailableBrowsers};
  }
  return {windows(), browsers()};
}

const LoadedBackend& Loaded() {
  static const LoadedBackend loaded = Load();
  return loaded;
}

}  // namespace

platform::WindowBackend& platform::Backend() { return *Loaded().windows; }

platform::BrowserEngineFactory& platform::BrowserEngines() { return *Loaded().browsers; }
