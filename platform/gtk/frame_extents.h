// The window manager's frame around a top-level window (_NET_FRAME_EXTENTS).
#pragma once

#include <windows.h>

#include <gtk/gtk.h>

#include <optional>

#include "window_backend.h"

namespace platform::gtk {

// X11 has no request for a window's outer size, so the frame's share must be
// known to turn an outer size into a client size. Asks the window manager
// for the frame it will put around the realised,
// unmapped `window` (with the decorations it carries now) and waits for the
// answer on the window's property change, at most `timeoutMs`. None when the
// manager does not offer the request or does not answer in time.
std::optional<FrameExtents> RequestFrameExtents(GtkWindow* window, guint timeoutMs);

// The extents the window currently carries, if any.
std::optional<FrameExtents> ReadFrameExtents(GtkWindow* window);

// The property-notify event is about the frame extents.
bool IsFrameExtentsEvent(const GdkEventProperty& event);

}  // namespace platform::gtk
