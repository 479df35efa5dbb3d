// The headless WindowBackend: the core's records are the windows; what a
// window manager would do (maximise placement, drags, the foreground) is
// recorded for the test.
#include <windows.h>

#include "headless.h"
#include "headless_state.h"
#include "window_core.h"

namespace platform::headless {

namespace detail {

// Built on first use and shared by the backend and the test's setters. Reset assigns over this one
// object and doesn't replace it.
State& TheState() {
  static State state;
  return state;
}

}  // namespace detail

namespace {

using detail::TheState;

class HeadlessBackend final : public WindowBackend {
 public:
  bool Create(WindowRecord&) override { return !TheState().creationFails; }
  void Destroy(WindowRecord& window) override {
    // A stale entry would give a later window with the same handle value the wrong rectangle to
    // restore to.
    TheState().normalRects.erase(window.hwnd);
    if (TheState().foreground == window.hwnd) TheState().foreground = nullptr;
  }
  void ApplyGeometry(WindowRecord&) override {}

  // A maximised top-level window covers the desktop and restores to where
  // it was; a minimised one keeps its rectangle.
  void ApplyShow(WindowRecord& window, ShowState) override {
    if (window.IsChild()) return;
    auto& normal = TheState().normalRects;
    auto saved = normal.find(window.hwnd);
    if (window.maximized && !window.minimized) {
      // Only the first maximise saves. A window at {10, 10, 210, 110} maximised twice still
      // restores there, not to the desktop's rectangle.
      if (saved == normal.end()) normal[window.hwnd] = window.rect;
      window.rect = DesktopRect();
    } else if (!window.maximized && saved != normal.end()) {
      window.rect = saved->second;
      normal.erase(saved);
    } else {
      // Minimised, or neither maximised nor restored: the rectangle stays and the hook is kept for
      // a later change.
      return;
    }
    // Moved out before the call, so a ShowWindow inside the hook can't run it again. The call
    // comes last because the hook may destroy the window.
    if (auto hook = std::move(TheState().stateChangeHook)) (*hook)();
  }
  void ApplyTitle(WindowRecord&) override {}
  void ApplyAlpha(WindowRecord&) override {}
  void ApplyEnabled(WindowRecord&) override {}
  void ApplyFocus(WindowRecord&) override {}
  void ApplyForeground(WindowRecord& window) override { TheState().foreground = window.hwnd; }
  void BeginDrag(WindowRecord& window, int hitTest) override {
    TheState().drags.push_back({window.hwnd, hitTest});
  }

  FrameExtents Frame(const WindowRecord& window) override {
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME; a window with just one of them gets no
    // frame.
    if (window.IsChild() || (window.style & WS_CAPTION) != WS_CAPTION) return {};
    return kCaptionFrame;
  }
  RECT DesktopRect() override { return {0, 0, TheState().desktopWidth, TheState().desktopHeight}; }
  POINT CursorPos() override { return TheState().cursor; }

  // Nothing outside the test can post; the hook stands in for the world.
  void WaitForMessages() override {
    ++TheState().waitCount;
    // The local copy keeps the function alive if the hook replaces or clears itself while running.
    if (auto hook = TheState().waitHook) (*hook)();
  }
};

}  // namespace

void Reset() {
  // Handles are gathered first because DestroyWindow changes the set being walked; children go
  // with their parents.
  std::vector<HWND> topLevel;
  ForEachWindow([&](WindowRecord& w) {
    if (!w.IsChild()) topLevel.push_back(w.hwnd);
  });
  for (HWND hwnd : topLevel) DestroyWindow(hwnd);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  detail::ForgetBrowsers();
  // Comes last, since destroying the windows above still calls Destroy, which uses this state.
  TheState() = detail::State{};
}

void SetDesktopSize(LONG width, LONG height) {
  TheState().desktopWidth = width;
  TheState().desktopHeight = height;
}

void SetCursorPos(LONG x, LONG y) { TheState().cursor = {x, y}; }

void SetWindowCreationFails(bool fails) { TheState().creationFails = fails; }

void SetWaitHook(std::function<void()> hook) {
  // An empty function is stored as null, so WaitForMessages need only test the pointer; calling an
  // empty std::function throws.
  TheState().waitHook = hook ? std::make_shared<std::function<void()>>(std::move(hook)) : nullptr;
}

void SetStateChangeHook(std::function<void()> hook) {
  TheState().stateChangeHook =
      hook ? std::make_shared<std::function<void()>>(std::move(hook)) : nullptr;
}

int WaitCount() { return TheState().waitCount; }

std::optional<WindowRecord> Window(HWND hwnd) {
  if (const WindowRecord* record = FindWindowRecord(hwnd)) return *record;
  return std::nullopt;
}

std::vector<DragRequest> DragRequests() { return TheState().drags; }

HWND ForegroundWindow() { return TheState().foreground; }

// Without the qualifier this would call itself.
int OleInitializeCount() { return platform::OleInitializeCount(); }

}  // namespace platform::headless

platform::WindowBackend& platform::Backend() {
  static headless::HeadlessBackend backend;
  return backend;
}
