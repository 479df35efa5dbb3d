// What the shared window core offers the window backends beyond the user32
// calls themselves: access to the window records and the thread queue, and
// the notification a backend gives when the window manager changed a window.
// All of it is for the one UI thread.
#pragma once

#include <windows.h>

#include <functional>

#include "window_backend.h"

namespace platform {

// The record of a live window (also during WM_DESTROY), or null. The pointer
// stays valid until the window's WM_NCDESTROY has been handled.
WindowRecord* FindWindowRecord(HWND hwnd);

// Calls `visit` for every live window, in creation order.
void ForEachWindow(const std::function<void(WindowRecord&)>& visit);

// The fixed handle GetDesktopWindow returns; it has no record.
HWND DesktopWindowHandle();

// For a backend whose window manager moved or resized a window on its own
// (an interactive drag, a maximise): records the new outer rectangle and
// sends WM_MOVE and WM_SIZE as far as position and size changed. Does not
// call ApplyGeometry.
void NotifyWindowRectChanged(HWND hwnd, const RECT& rect);

// For a backend whose window manager minimised, maximised or restored a
// window on its own: records the state without calling ApplyShow.
void NotifyWindowStateChanged(HWND hwnd, bool minimized, bool maximized);

// True while the thread queue holds at least one message.
bool MessageQueueHasMessages();

// Number of messages ever posted to the thread queue; lets a wait tell
// whether anything arrived.
unsigned long long MessagesPostedCount();

// The thread's OleInitialize count (0 when OLE is not initialised).
int OleInitializeCount();

}  // namespace platform
