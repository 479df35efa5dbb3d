// Helpers of the real-window tests: running the thread's loop or GTK's
// events until a condition holds (with a deadline, never a fixed wait), and
// reading a window as X itself reports it.
#pragma once

#include <windows.h>

#include <glib.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace gtk_display {

// Posted by the tests' windows to wake a loop waiting for a message.
constexpr UINT kWakeMessage = WM_USER + 1;

// Runs the thread's message loop (GetMessageW, DispatchMessageW) until
// `done` holds or `limitMs` passed; each message taken is added to `taken`
// when given. Returns `done()`.
bool PumpUntil(HWND window, const std::function<bool()>& done, std::vector<MSG>* taken = nullptr,
               guint limitMs = 15000);

// Runs GTK's events, no window messages, until `done` or the limit.
bool WaitForGtk(const std::function<bool()>& done, guint limitMs = 5000);

std::string RunCommand(const std::string& command);

// A top-level window as the X server and the window manager show it.
struct XWindowView {
  RECT outer = {0, 0, 0, 0};  // the frame around the client, in root coordinates
  bool maximized = false;     // both maximised states in _NET_WM_STATE
  bool hasResizeFunction = false;  // _MOTIF_WM_HINTS offer resizing
};
XWindowView ReadXWindow(unsigned long xid);

// Stops this display's window manager (xfwm4, started by run-under-x.sh)
// until Resume or the end of the scope: requests to it wait meanwhile, so a
// test can make things arrive while a call waits for its answer.
class WindowManagerPause {
 public:
  WindowManagerPause();
  ~WindowManagerPause() { Resume(); }
  WindowManagerPause(const WindowManagerPause&) = delete;
  WindowManagerPause& operator=(const WindowManagerPause&) = delete;

  bool Paused() const { return m_pid > 0; }
  void Resume();

 private:
  int m_pid = 0;
};

}  // namespace gtk_display

inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::ostream& operator<<(std::ostream& out, const RECT& r) {
  return out << "(" << r.left << ", " << r.top << ", " << r.right - r.left << " x "
             << r.bottom - r.top << ")";
}
