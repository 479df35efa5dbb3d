/*
 * Supports two kinds of wait and two views from outside the program: a window as the X server
 * reports it, and the window manager's process. Both waits arm a one-shot GLib timer so that a
 * blocking loop wakes at the deadline, then ask the condition a last time. The window reading
 * opens its own X connection on each call, so it keeps no state between calls.
 */
#include "gtk_display_support.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <dirent.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace gtk_display {
namespace {

constexpr UINT kTimeoutMessage = WM_USER + 2;

// The property's 32-bit items (Xlib hands them over as longs).
std::vector<long> Property(Display* display, Window window, const char* name, Atom type) {
  Atom actualType = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<long> items;
  // A missing property, another type or another format gives an empty list, so callers check the
  // size. At most 64 items are read.
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 64, False, type,
                         &actualType, &format, &count, &after, &data) == Success &&
      format == 32 && data) {
    const auto* values = reinterpret_cast<const long*>(data);
    items.assign(values, values + count);
  }
  if (data) XFree(data);
  return items;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The xfwm4 process whose environment names this display.
int WindowManagerPid() {
  const char* display = std::getenv("DISPLAY");
  if (!display) return 0;
  const std::string entry = std::string("DISPLAY=") + display + '\0';
  int found = 0;
  if (DIR* proc = opendir("/proc")) {
    while (dirent* e = readdir(proc)) {
      const int pid = std::atoi(e->d_name);
      // atoi gives 0 for the entries of /proc that are not processes.
      if (pid <= 0) continue;
      const std::string dir = std::string("/proc/") + e->d_name;
      if (FileText(dir + "/comm") != "xfwm4\n") continue;
      // Entries in environ end in a NUL. With one on both sides, DISPLAY=:1 matches neither
      // DISPLAY=:10 nor a variable whose name merely ends in DISPLAY.
      if (('\0' + FileText(dir + "/environ")).find('\0' + entry) != std::string::npos) found = pid;
    }
    closedir(proc);
  }
  return found;
}

}  // namespace

WindowManagerPause::WindowManagerPause() : m_pid(WindowManagerPid()) {
  // If the signal fails, Paused() is false and Resume sends nothing.
  if (m_pid > 0 && kill(m_pid, SIGSTOP) != 0) m_pid = 0;
}

void WindowManagerPause::Resume() {
  if (m_pid > 0) kill(m_pid, SIGCONT);
  // Makes a second Resume, such as the destructor's, do nothing; kill with pid 0 would signal the
  // caller's own process group.
  m_pid = 0;
}

bool PumpUntil(HWND window, const std::function<bool()>& done, std::vector<MSG>* taken,
               guint limitMs) {
  // GetMessageW blocks, so the deadline has to arrive as a message. It is neither added to `taken`
  // nor dispatched.
  const guint timeout = g_timeout_add(limitMs, +[](gpointer w) -> gboolean {
    PostMessageW(static_cast<HWND>(w), kTimeoutMessage, 0, 0);
    return G_SOURCE_REMOVE;
  }, window);
  bool timedOut = false;
  MSG msg;
  while (!done() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == kTimeoutMessage) {
      timedOut = true;
      break;
    }
    if (taken) taken->push_back(msg);
    DispatchMessageW(&msg);
  }
  if (!timedOut) g_source_remove(timeout);
  return done();
}

bool WaitForGtk(const std::function<bool()>& done, guint limitMs) {
  bool timedOut = false;
  const guint timeout = g_timeout_add(limitMs, +[](gpointer flag) -> gboolean {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
  }, &timedOut);
  while (!done() && !timedOut) g_main_context_iteration(nullptr, TRUE);
  // A fired timer has already removed itself; a pending one must go, as it points at the local
  // flag.
  if (!timedOut) g_source_remove(timeout);
  return done();
}

std::string RunCommand(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

XWindowView ReadXWindow(unsigned long xid) {
  XWindowView view;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return view;
  const Window window = xid;
  Window root = 0, child = 0;
  int x = 0, y = 0;
  unsigned int width = 0, height = 0, border = 0, depth = 0;
  XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth);
  // XGetGeometry's position is relative to the parent, which may be the window manager's frame;
  // this replaces it with the client's origin on the root.
  XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
  const std::vector<long> frame = Property(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
  const long left = frame.size() == 4 ? frame[0] : 0, right = frame.size() == 4 ? frame[1] : 0;
  const long top = frame.size() == 4 ? frame[2] : 0, bottom = frame.size() == 4 ? frame[3] : 0;
  // The extents come as left, right, top, bottom: a 772 x 203 client at (574, 448) with 5, 5, 24,
  // 5 gives 569, 424, 1351, 656.
  view.outer = {static_cast<LONG>(x - left), static_cast<LONG>(y - top),
                static_cast<LONG>(x + static_cast<long>(width) + right),
                static_cast<LONG>(y + static_cast<long>(height) + bottom)};
  int maximizedStates = 0;
  for (long atom : Property(display, window, "_NET_WM_STATE", XA_ATOM)) {
    if (static_cast<Atom>(atom) == XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False) ||
        static_cast<Atom>(atom) == XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False))
      ++maximizedStates;
  }
  // A window maximised in one direction only counts 1 and is not maximised.
  view.maximized = maximizedStates == 2;
  // Flags, functions, decorations...; without the functions flag, all.
  const Atom hintsAtom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  const std::vector<long> hints = Property(display, window, "_MOTIF_WM_HINTS", hintsAtom);
  // The "all" bit inverts the others: functions 1 allow resizing, 3 mean all but resizing, and 2
  // means resizing alone.
  constexpr long kFunctionsFlag = 1, kFunctionAll = 1, kFunctionResize = 2;
  if (hints.size() < 2 || !(hints[0] & kFunctionsFlag))
    view.hasResizeFunction = true;
  else
    view.hasResizeFunction = (hints[1] & kFunctionAll) ? !(hints[1] & kFunctionResize)
                                                        : (hints[1] & kFunctionResize) != 0;
  XCloseDisplay(display);
  return view;
}

}  // namespace gtk_display
