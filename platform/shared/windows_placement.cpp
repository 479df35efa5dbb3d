// Placement, showing, focus, layered attributes and the cursor.
#include <windows.h>

#include <algorithm>
#include <optional>

#include "window_core.h"
#include "window_registry.h"

using platform::Backend;
using platform::ShowState;
using platform::WindowRecord;
using platform::detail::FindEntry;
using platform::detail::IsSelfOrDescendant;
using platform::detail::WindowEntry;

namespace {

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

// The client area in its own coordinates, so left and top are 0. A child has no frame here and its
// client area is its whole rectangle. For a top-level window the backend's frame comes off: an
// outer width of 782 with 4 on each side gives 774.
RECT ClientRectOf(WindowRecord& w) {
  LONG width = Width(w.rect), height = Height(w.rect);
  if (!w.IsChild()) {
    const platform::FrameExtents f = Backend().Frame(w);
    width -= f.left + f.right;
    height -= f.top + f.bottom;
  }
  // A window smaller than its frame, such as one created with size 0, would otherwise get a
  // negative client size.
  return {0, 0, std::max<LONG>(width, 0), std::max<LONG>(height, 0)};
}

// Screen position of a window's client origin.
POINT ClientOriginOnScreen(WindowRecord& w) {
  // Sums the offsets up to the top-level window, whose frame is added once. With a top-level
  // window at (100, 50), a frame of 4 left and 24 top, and a child at (10, 10), the child's origin
  // is (114, 84).
  POINT origin = {w.rect.left, w.rect.top};
  if (w.IsChild()) {
    if (WindowEntry* parent = FindEntry(w.parent)) {
      const POINT p = ClientOriginOnScreen(parent->record);
      origin.x += p.x;
      origin.y += p.y;
    }
  } else {
    const platform::FrameExtents f = Backend().Frame(w);
    origin.x += f.left;
    origin.y += f.top;
  }
  return origin;
}

// The state a ShowWindow command asks for; none for a command that is not one.
std::optional<ShowState> ShowStateOf(int cmdShow) {
  // Several commands share one state. The minimising commands that differ in activation on Windows
  // all become Minimized, so the backend cannot tell them apart.
  switch (cmdShow) {
    case SW_HIDE: return ShowState::Hidden;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT: return ShowState::Normal;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE: return ShowState::Minimized;
    case SW_SHOWMAXIMIZED: return ShowState::Maximized;
    case SW_SHOW: return ShowState::Shown;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA: return ShowState::ShownInactive;
    default: return std::nullopt;
  }
}

// The record after a show command. Shown and ShownInactive keep the state
// the window has; a restore ends a minimise and a maximise alike.
void RecordShowState(WindowRecord& w, ShowState state) {
  w.visible = state != ShowState::Hidden;
  switch (state) {
    case ShowState::Normal:
      w.minimized = false;
      w.maximized = false;
      break;
    case ShowState::Minimized:
      // `maximized` is left as it was, so the record still knows that a maximised window was
      // minimised. IsZoomed answers false meanwhile because it tests both flags.
      w.minimized = true;
      break;
    case ShowState::Maximized:
      w.minimized = false;
      w.maximized = true;
      break;
    case ShowState::Hidden:
    case ShowState::Shown:
    case ShowState::ShownInactive:
      break;
  }
}

// The record holds these states twice, as flags and as style bits. The flags lead, so this has to
// run after each change to them or the style goes stale.
void SyncStateStyleBits(WindowRecord& w) {
  auto set = [&w](DWORD bit, bool on) {
    if (on)
      w.style |= bit;
    else
      w.style &= ~bit;
  };
  set(WS_VISIBLE, w.visible);
  set(WS_MINIMIZE, w.minimized);
  set(WS_MAXIMIZE, w.maximized);
}

}  // namespace

void platform::detail::SendMoveAndSize(HWND hwnd, const RECT& before) {
  WindowEntry* entry = FindEntry(hwnd);
  if (!entry) return;
  // A copy, because the handler of WM_MOVE may move or destroy the window while this function
  // still compares.
  const RECT now = entry->record.rect;
  if (now.left != before.left || now.top != before.top)
    SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(now.left, now.top));
  // The WM_MOVE handler may have destroyed the window, so the entry is looked up afresh before it
  // is used for WM_SIZE.
  if (!(entry = FindEntry(hwnd))) return;
  if (Width(now) != Width(before) || Height(now) != Height(before)) {
    // The change is judged by the outer size, but WM_SIZE carries the client size.
    const RECT client = ClientRectOf(entry->record);
    SendMessageW(hwnd, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
  }
}

void platform::NotifyWindowRectChanged(HWND hwnd, const RECT& rect) {
  WindowEntry* entry = FindEntry(hwnd);
  if (!entry) return;
  // The old rectangle must be copied before the overwrite, as SendMoveAndSize finds the change by
  // comparing it with the record.
  const RECT before = entry->record.rect;
  entry->record.rect = rect;
  detail::SendMoveAndSize(hwnd, before);
}

void platform::NotifyWindowStateChanged(HWND hwnd, bool minimized, bool maximized) {
  if (WindowEntry* entry = FindEntry(hwnd)) {
    entry->record.minimized = minimized;
    entry->record.maximized = maximized;
    SyncStateStyleBits(entry->record);
  }
}

extern "C" {

BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect) {
  if (!rect) return FALSE;
  // The desktop handle has no entry, so it must be answered before the lookup would reject it.
  if (hwnd == platform::DesktopWindowHandle()) {
    *rect = Backend().DesktopRect();
    return TRUE;
  }
  WindowEntry* entry = FindEntry(hwnd);
  if (!entry) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  WindowRecord& w = entry->record;
  if (!w.IsChild()) {
    *rect = w.rect;
    return TRUE;
  }
  // A child's rectangle is relative to its parent's client area, so the parent's client origin
  // turns it into screen coordinates. If the parent has no entry, the offset stays zero.
  POINT origin = {0, 0};
  if (WindowEntry* parent = FindEntry(w.parent)) origin = ClientOriginOnScreen(parent->record);
  *rect = {origin.x + w.rect.left, origin.y + w.rect.top, origin.x + w.rect.right,
           origin.y + w.rect.bottom};
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect) {
  if (!rect) return FALSE;
  if (hwnd == platform::DesktopWindowHandle()) {
    const RECT d = Backend().DesktopRect();
    *rect = {0, 0, Width(d), Height(d)};
    return TRUE;
  }
  WindowEntry* entry = FindEntry(hwnd);
  if (!entry) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rect = ClientRectOf(entry->record);
  return TRUE;
}

// A top-level window's x, y, width and height are its outer frame; a child's
// are relative to its parent's client area.
BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
  WindowEntry* entry = FindEntry(hwnd);
  if (!entry) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  WindowRecord& w = entry->record;
  const RECT before = w.rect;
  // Negative sizes become 0, so right is never left of left: x = 10 with width = -5 gives right =
  // 10.
  w.rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
  Backend().ApplyGeometry(w);
  // Sent last, since a handler may destroy the window. Neither `w` nor `entry` may be used after
  // this call.
  platform::detail::SendMoveAndSize(hwnd, before);
  return TRUE;
}

// Returns whether the window was visible before.
BOOL WINAPI ShowWindow(HWND hwnd, int cmdShow) {
  WindowEntry* entry = FindEntry(hwnd);
  if (!entry) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  WindowRecord& w = entry->record;
  // Read before RecordShowState overwrites the flag, because the return value is about the time
  // before the call.
  const BOOL wasVisible = w.visible ? TRUE : FALSE;
  const std::optional<platform::ShowState> state = ShowStateOf(cmdShow);
  if (!state) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return wasVisible;
  }
  // Record and style bits are brought up to date first, since the backend expects to find the new
  // state in the record.
  RecordShowState(w, *state);
  SyncStateStyleBits(w);
  HWND& focus = platform::detail::FocusHandle();
  // A focused window inside a hidden one loses the focus too. The handle is cleared directly,
  // without going through SetFocus and its messages.
  if (!w.visible && focus && IsSelfOrDescendant(focus, hwnd)) focus = nullptr;
  const RECT before = w.rect;
  Backend().ApplyShow(w, *state);
  // The backend may have placed the window anew (maximise, restore).
  platform::detail::SendMoveAndSize(hwnd, before);
  return wasVisible;
}

// Visible when the window and every ancestor are, as on Windows.
BOOL WINAPI IsWindowVisible(HWND hwnd) {
  // The climb ends at the first window that is not a child, because its `parent` is an owner and
  // an owner's visibility does not count.
  for (WindowEntry* e = FindEntry(hwnd); e; e = FindEntry(e->record.parent)) {
    if (!e->record.visible) return FALSE;
    if (!e->record.IsChild()) return TRUE;
  }
  // Reached when a handle on the way up has no entry. Only the desktop itself counts as visible
  // then.
  return hwnd == platform::DesktopWindowHandle();
}

BOOL WINAPI IsIconic(HWND hwnd) {
  WindowEntry* entry = FindEntry(hwnd);
  return entry && entry->record.minimized;
}

BOOL WINAPI IsZoomed(HWND hwnd) {
  WindowEntry* entry = FindEntry(hwnd);
  return entry && entry->record.maximized && !entry->record.minimized;
}

// Returns the window that had the focus. WM_KILLFOCUS and WM_SETFOCUS go
// out as on Windows.
HWND WINAPI SetFocus(HWND hwnd) {
  HWND& focus = platform::detail::FocusHandle();
  const HWND previous = focus;
  if (hwnd) {
    WindowEntry* entry = FindEntry(hwnd);
    if (!entry || !entry->record.enabled) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
  }
  // Setting the focus to the window that has it already sends no messages and does not reach the
  // backend.
  if (hwnd == previous) return previous;
  // The handle changes before any message goes out, so a WM_KILLFOCUS handler that calls GetFocus
  // sees the new window.
  focus = hwnd;
  if (previous && FindEntry(previous))
    SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // The WM_KILLFOCUS handler may have moved the focus elsewhere. That inner call has then done its
  // own notifying, and a WM_SETFOCUS from here would be out of date.
  if (hwnd && focus == hwnd) {
    if (WindowEntry* entry = FindEntry(hwnd)) Backend().ApplyFocus(entry->record);
    SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  }
  return previous;
}

HWND WINAPI GetFocus() {
  HWND focus = platform::detail::FocusHandle();
  // The stored handle may belong to a window that is gone, so it is returned only while it has an
  // entry.
  return FindEntry(focus) ? focus : nullptr;
}

BOOL WINAPI SetForegroundWindow(HWND hwnd) {
  WindowEntry* entry = FindEntry(hwnd);
  if (!entry) return FALSE;
  Backend().ApplyForeground(entry->record);
  return TRUE;
}

// Only WS_EX_LAYERED windows carry layered attributes, as on Windows.
BOOL WINAPI SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
  WindowEntry* entry = FindEntry(hwnd);
  if (!entry || !(entry->record.exStyle & WS_EX_LAYERED)) {
    SetLastError(entry ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  WindowRecord& w = entry->record;
  entry->colorKey = key;
  entry->layeredAttributesSet = true;
  // Without LWA_ALPHA the caller's alpha is ignored and the window becomes opaque, even if an
  // earlier call had made it translucent.
  w.alpha = (flags & LWA_ALPHA) ? alpha : 255;
  w.layeredFlags = flags;
  Backend().ApplyAlpha(w);
  return TRUE;
}

BOOL WINAPI GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags) {
  WindowEntry* entry = FindEntry(hwnd);
  // A layered window has nothing to report until SetLayeredWindowAttributes has succeeded once.
  if (!entry || !(entry->record.exStyle & WS_EX_LAYERED) || !entry->layeredAttributesSet) {
    SetLastError(entry ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (key) *key = entry->colorKey;
  if (alpha) *alpha = entry->record.alpha;
  if (flags) *flags = entry->record.layeredFlags;
  return TRUE;
}

BOOL WINAPI GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  *point = Backend().CursorPos();
  return TRUE;
}

// Cursors are drawn by the backend; a handle only has to be non-null.
HCURSOR WINAPI LoadCursorW(HINSTANCE, LPCWSTR cursorName) {
  // Its address serves as the one handle for every cursor name. Being static, it stays valid for
  // the whole run.
  static int dummy;
  return reinterpret_cast<HCURSOR>(&dummy);
}

}  // extern "C"
