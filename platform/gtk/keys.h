// GDK key values to Windows virtual-key codes.
#pragma once

#include <windows.h>

#include <gdk/gdk.h>

namespace platform::gtk {

// The virtual-key code of `keyval` (0 when it has none).
WPARAM VirtualKeyFromKeyval(guint keyval);

// The key-message lParam: repeat count 1, the scan code, bit 29 with Alt.
LPARAM KeyMessageLParam(const GdkEventKey& event);

}  // namespace platform::gtk
