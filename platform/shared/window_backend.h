// The seam between the shared window core (window records, classes, the
// thread message queue, DefWindowProcW) and a window backend (GTK or
// headless). The core keeps the Windows-side state; the backend realises it.
#pragma once

#include <windows.h>

#include <string>

namespace platform {

// One window as the core records it. Geometry is the Windows geometry: for a
// top-level window the outer frame in screen coordinates, for a child its
// rectangle in the parent's client coordinates.
struct WindowRecord {
  HWND hwnd = nullptr;
  std::wstring className;
  WNDPROC proc = nullptr;
  HWND parent = nullptr;  // WS_CHILD parent, or the owner of a top-level window
  DWORD style = 0;
  DWORD exStyle = 0;
  std::wstring title;
  RECT rect = {0, 0, 0, 0};
  bool visible = false;
  bool enabled = true;
  bool minimized = false;
  bool maximized = false;
  BYTE alpha = 255;
  DWORD layeredFlags = 0;
  LONG_PTR userData = 0;
  void* native = nullptr;  // the backend's own object for this window

  bool IsChild() const { return (style & WS_CHILD) != 0; }
};

// What a ShowWindow command asks for, as the core decided it from the
// command.
enum class ShowState {
  Hidden,
  Minimized,        // shown minimised
  Normal,           // shown and activated, neither minimised nor maximised
  Maximized,        // shown maximised and activated
  Shown,            // shown in the state it has, activated
  ShownInactive,    // shown in the state it has, not activated
};

// Frame thickness around the client area of a top-level window.
struct FrameExtents {
  LONG left = 0, top = 0, right = 0, bottom = 0;
};

class WindowBackend {
 public:
  virtual ~WindowBackend() = default;

  // Realises a window; false when it cannot be (no display): creation fails.
  virtual bool Create(WindowRecord& window) = 0;
  virtual void Destroy(WindowRecord& window) = 0;
  // Applies window.rect (and for top-level windows the styles' hints).
  virtual void ApplyGeometry(WindowRecord& window) = 0;
  // Applies a ShowWindow command; the core updates visible/minimized/maximized
  // first. The backend may update window.rect when the window manager moves it.
  virtual void ApplyShow(WindowRecord& window, ShowState state) = 0;
  virtual void ApplyTitle(WindowRecord& window) = 0;
  virtual void ApplyAlpha(WindowRecord& window) = 0;
  virtual void ApplyEnabled(WindowRecord& window) = 0;
  virtual void ApplyFocus(WindowRecord& window) = 0;
  virtual void ApplyForeground(WindowRecord& window) = 0;
  // Starts an interactive move (HTCAPTION) or resize (a frame hit-test code).
  virtual void BeginDrag(WindowRecord& window, int hitTest) = 0;

  virtual FrameExtents Frame(const WindowRecord& window) = 0;
  virtual RECT DesktopRect() = 0;  // the primary screen
  virtual POINT CursorPos() = 0;

  // Runs the backend's events until the thread queue holds a message (or
  // returns at once when nothing can ever arrive, e.g. no display).
  virtual void WaitForMessages() = 0;
};

// The linked backend's instance.
WindowBackend& Backend();

}  // namespace platform
