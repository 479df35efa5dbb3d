// The GTK side of one window (WindowRecord::native).
#pragma once

#include <windows.h>

#include <gtk/gtk.h>

#include <optional>
#include <vector>

#include "glib_handles.h"
#include "window_backend.h"

namespace platform::gtk {

struct NativeWindow {
  HWND hwnd = nullptr;
  bool topLevel = false;
  // The GtkWindow of a top-level window; for a child, its client area itself.
  GObjectPtr<GtkWidget> outer;
  // The client area: a GtkLayout, which places children at their Windows
  // rectangles and, unlike GtkFixed, gives the window no minimum size (a
  // GtkFixed would stop the user from making the window smaller than the
  // browser it holds; needed as long as children are sized by request).
  GtkWidget* client = nullptr;

  FrameExtents frame;
  // The client size last asked of GTK: a configure event of another size
  // is the user's (or the window manager's) doing.
  int requestedWidth = 0;
  int requestedHeight = 0;
  // The client's last position (root coordinates) and size as configured.
  GdkRectangle clientGeometry = {0, 0, 0, 0};

  // Maximise and restore. The state the latest ShowWindow asked for; the
  // one asked of the window manager and not yet shown (one at a time, so
  // that every answer is seen); the outer rectangle to restore.
  bool wantMaximized = false;
  std::optional<bool> stateRequested;
  std::optional<RECT> normalRect;
  bool normalRectRequested = false;
  // ShowWindow calls waiting for the window manager (they nest when a call
  // served meanwhile changes the state again). While any waits, size
  // changes are no WM_SIZING and the window manager places the window;
  // while any waits or a request is in flight, the hints allow it.
  int stateWaits = 0;
  // An interactive size loop that the hints allow only for its duration.
  bool resizeDragAllowed = false;

  std::vector<SignalConnection> signals;
};

// The client area of the window `hwnd` in which its children (and a hosted
// browser view) are placed; null when there is no such window.
GtkWidget* ClientWidgetOf(HWND hwnd);

}  // namespace platform::gtk
