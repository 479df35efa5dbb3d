// Window creation and destruction, window longs and window text.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "window_core.h"
#include "window_registry.h"

using platform::Backend;
using platform::WindowRecord;
using platform::detail::FindEntry;
using platform::detail::IsSelfOrDescendant;
using platform::detail::WindowEntry;

namespace {

// The desktop has no record; its handle is a fixed value that no window gets.
const HWND kDesktop = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x00010010));

LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return SendMessageW(hwnd, msg, wParam, lParam);
}

// Gathers direct children only; deeper levels are reached as DestroyTree recurses. Handles are
// copied out rather than records, so the caller may destroy windows while it walks the list.
std::vector<HWND> ChildrenOf(HWND hwnd) {
  std::vector<HWND> children;
  platform::ForEachWindow([&](WindowRecord& w) {
    if (w.parent == hwnd && w.IsChild()) children.push_back(w.hwnd);
  });
  return children;
}

// The parent field holds a child's parent but any other window's owner, so IsChild() decides which
// of the two lists a window belongs in.
std::vector<HWND> OwnedBy(HWND hwnd) {
  std::vector<HWND> owned;
  platform::ForEachWindow([&](WindowRecord& w) {
    if (w.parent == hwnd && !w.IsChild()) owned.push_back(w.hwnd);
  });
  return owned;
}

// Windows' order: owned windows go first; then WM_DESTROY to the window,
// its children destroyed completely, WM_NCDESTROY last.
void DestroyTree(HWND hwnd) {
  // The list is a snapshot, and one window's messages may already have destroyed a later one;
  // DestroyWindow then finds no entry and returns FALSE.
  for (HWND owned : OwnedBy(hwnd)) DestroyWindow(owned);
  // Looked up after the owned windows are gone, because their handlers may have destroyed this
  // window too.
  WindowEntry* entry = FindEntry(hwnd);
  if (!entry) return;
  // Set before WM_DESTROY goes out, so a handler that calls DestroyWindow on the same handle gets
  // FALSE instead of starting a second teardown.
  entry->destroying = true;
  HWND& focus = platform::detail::FocusHandle();
  // Covers focus on a descendant as well. The shared handle is cleared directly; no WM_KILLFOCUS
  // is sent from here.
  if (focus && IsSelfOrDescendant(focus, hwnd)) focus = nullptr;
  Send(hwnd, WM_DESTROY, 0, 0);
  // Listed after WM_DESTROY, so children that its handler created or destroyed are accounted for.
  // A child already gone, or already inside its own teardown, is skipped.
  for (HWND child : ChildrenOf(hwnd)) {
    if (WindowEntry* c = FindEntry(child); c && !c->destroying) DestroyTree(child);
  }
  Send(hwnd, WM_NCDESTROY, 0, 0);
  // Handlers have run since the first lookup, so the old pointer is not reused. The backend gets
  // the record before RemoveEntry drops the entry that holds it.
  if ((entry = FindEntry(hwnd))) {
    Backend().Destroy(entry->record);
    platform::detail::RemoveEntry(hwnd);
  }
}

// Creation failed after the backend realised the window: undo without the
// window's WM_DESTROY (Windows sends only WM_NCDESTROY when WM_NCCREATE fails).
void DiscardWindow(HWND hwnd) {
  Send(hwnd, WM_NCDESTROY, 0, 0);
  if (WindowEntry* entry = FindEntry(hwnd)) {
    Backend().Destroy(entry->record);
    platform::detail::RemoveEntry(hwnd);
  }
}

}  // namespace

HWND platform::DesktopWindowHandle() { return kDesktop; }

extern "C" {

HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                            int x, int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
  platform::detail::WindowClass* cls = platform::detail::FindClass(className);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  // The desktop counts as no parent. A WS_CHILD request that names it therefore fails below with
  // ERROR_TLW_WITH_WSCHILD, while other windows become top-level without an owner.
  if (parent == kDesktop) parent = nullptr;
  if (parent && !FindEntry(parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if ((style & WS_CHILD) && !parent) {
    SetLastError(ERROR_TLW_WITH_WSCHILD);
    return nullptr;
  }
  // Default placement is the origin with no size; nothing here asks for more.
  if (x == CW_USEDEFAULT) x = y = 0;
  // A default width decides both dimensions: whatever height the caller passed is dropped.
  if (width == CW_USEDEFAULT) width = height = 0;

  WindowEntry& entry = platform::detail::AddEntry();
  WindowRecord& w = entry.record;
  // Kept by value because the window procedure may destroy the window during a Send, which would
  // leave entry and w dangling. From the first message on, the code works from the handle alone.
  const HWND hwnd = w.hwnd;
  w.className = cls->name;
  w.proc = cls->info.lpfnWndProc;
  w.parent = parent;
  // Visibility comes with ShowWindow after WM_CREATE, as on Windows.
  w.style = style & ~static_cast<DWORD>(WS_VISIBLE);
  w.exStyle = exStyle;
  w.title = windowName ? windowName : L"";
  // Negative sizes count as zero: x = 10 with width = -5 gives left = right = 10.
  w.rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
  w.enabled = (style & WS_DISABLED) == 0;
  // No message has gone out yet, so a backend failure needs just the entry taken back.
  if (!Backend().Create(w)) {
    platform::detail::RemoveEntry(hwnd);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }

  // Lives on this stack frame, so the pointer passed in lParam is good only while creation runs.
  // Its style still carries the caller's WS_VISIBLE, although the record lacks that bit until
  // ShowWindow.
  CREATESTRUCTW cs = {};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.cx = width;
  cs.cy = height;
  cs.x = x;
  cs.y = y;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  const LPARAM csParam = reinterpret_cast<LPARAM>(&cs);

  if (!Send(hwnd, WM_NCCREATE, 0, csParam)) {
    DiscardWindow(hwnd);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!FindEntry(hwnd)) return nullptr;  // destroyed by its own WM_NCCREATE
  // By now WM_NCCREATE has succeeded, so a refusal takes the full DestroyWindow path, WM_DESTROY
  // included. The error is set afterwards because the teardown can set one of its own.
  if (Send(hwnd, WM_CREATE, 0, csParam) == -1) {
    DestroyWindow(hwnd);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!FindEntry(hwnd)) return nullptr;
  RECT client = {};
  GetClientRect(hwnd, &client);
  // Carries the client size, which for a framed window is smaller than the width and height asked
  // for.
  Send(hwnd, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
  Send(hwnd, WM_MOVE, 0, MAKELPARAM(x, y));
  // A handler may have ended the window during either message, hence the lookups here and at the
  // return: the caller gets null rather than a dead handle.
  if ((style & WS_VISIBLE) && FindEntry(hwnd)) ShowWindow(hwnd, SW_SHOW);
  return FindEntry(hwnd) ? hwnd : nullptr;
}

BOOL WINAPI DestroyWindow(HWND hwnd) {
  WindowEntry* entry = FindEntry(hwnd);
  if (!entry || entry->destroying) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  DestroyTree(hwnd);
  return TRUE;
}

BOOL WINAPI IsWindow(HWND hwnd) { return hwnd == kDesktop || FindEntry(hwnd) != nullptr; }

HWND WINAPI GetDesktopWindow() { return kDesktop; }

// As Windows documents: a child's parent, a pop-up's owner, otherwise null.
HWND WINAPI GetParent(HWND hwnd) {
  WindowEntry* entry = FindEntry(hwnd);
  if (!entry) {
    if (hwnd != kDesktop) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  const WindowRecord& w = entry->record;
  // An overlapped window that has an owner ends in the null below, and no error is set for it.
  if (w.IsChild() || (w.style & WS_POPUP)) return w.parent;
  return nullptr;
}

BOOL WINAPI IsWindowEnabled(HWND hwnd) {
  WindowEntry* entry = FindEntry(hwnd);
  return entry && entry->record.enabled;
}

// Returns whether the window was disabled before.
BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable) {
  WindowEntry* entry = FindEntry(hwnd);
  if (!entry) return FALSE;
  WindowRecord& w = entry->record;
  const bool wasDisabled = !w.enabled;
  // Asking for the state the window already has sends no WM_ENABLE and leaves the backend alone.
  if (w.enabled == (enable != FALSE)) return wasDisabled;
  w.enabled = enable != FALSE;
  if (w.enabled)
    w.style &= ~static_cast<DWORD>(WS_DISABLED);
  else
    w.style |= WS_DISABLED;
  HWND& focus = platform::detail::FocusHandle();
  // A disabled window may not keep the focus, and neither may its descendants; SetFocus refuses
  // disabled windows for the same reason.
  if (!w.enabled && focus && IsSelfOrDescendant(focus, hwnd)) focus = nullptr;
  Backend().ApplyEnabled(w);
  Send(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

LONG_PTR WINAPI GetWindowLongPtrW(HWND hwnd, int index) {
  WindowEntry* entry = FindEntry(hwnd);
  if (!entry) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const WindowRecord& w = entry->record;
  switch (index) {
    case GWL_STYLE:
      // Going through LONG sign-extends the value: a style with WS_POPUP, the top bit, comes back
      // negative.
      return static_cast<LONG>(w.style);
    case GWL_EXSTYLE:
      return static_cast<LONG>(w.exStyle);
    case GWLP_USERDATA:
      return w.userData;
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w.proc);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
}

LONG_PTR WINAPI SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  WindowEntry* entry = FindEntry(hwnd);
  if (!entry) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  WindowRecord& w = entry->record;
  // Read before the switch changes anything, since the old value is what callers get back.
  LONG_PTR previous = GetWindowLongPtrW(hwnd, index);
  switch (index) {
    case GWL_STYLE: {
      // Visibility, enabling and the minimised/maximised bits stay what the
      // window's state says; they change through their own calls.
      const DWORD stateBits = WS_VISIBLE | WS_DISABLED | WS_MINIMIZE | WS_MAXIMIZE;
      // The caller's state bits are ignored and the current ones kept: passing WS_CAPTION for a
      // visible window stores WS_CAPTION | WS_VISIBLE.
      w.style = (static_cast<DWORD>(value) & ~stateBits) | (w.style & stateBits);
      Backend().ApplyGeometry(w);
      break;
    }
    case GWL_EXSTYLE: {
      const bool wasLayered = (w.exStyle & WS_EX_LAYERED) != 0;
      w.exStyle = static_cast<DWORD>(value);
      if (wasLayered && !(w.exStyle & WS_EX_LAYERED)) {
        // Removing the style drops the layered attributes, as on Windows.
        entry->layeredAttributesSet = false;
        entry->colorKey = 0;
        // Back to opaque. With layeredAttributesSet cleared, GetLayeredWindowAttributes fails
        // until attributes are set again, even if the style returns.
        w.alpha = 255;
        w.layeredFlags = 0;
        Backend().ApplyAlpha(w);
      }
      Backend().ApplyGeometry(w);
      break;
    }
    case GWLP_USERDATA:
      w.userData = value;
      break;
    case GWLP_WNDPROC:
      if (!value) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      w.proc = reinterpret_cast<WNDPROC>(value);
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
  return previous;
}

LONG WINAPI GetWindowLongW(HWND hwnd, int index) {
  return static_cast<LONG>(GetWindowLongPtrW(hwnd, index));
}

LONG WINAPI SetWindowLongW(HWND hwnd, int index, LONG value) {
  if (index == GWLP_WNDPROC) {
    // A procedure address does not fit 32 bits on this host.
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A style with the top bit set is widened as a negative number here; the cast to DWORD in
  // SetWindowLongPtrW takes the low 32 bits back unchanged.
  return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, value));
}

// Goes through WM_SETTEXT, which DefWindowProcW stores, as on Windows.
BOOL WINAPI SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (!FindEntry(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The window procedure decides the outcome: one that handles WM_SETTEXT itself may leave the
  // stored title as it was.
  return Send(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0;
}

int WINAPI GetWindowTextW(HWND hwnd, LPWSTR text, int maxCount) {
  WindowEntry* entry = FindEntry(hwnd);
  if (!entry || !text || maxCount <= 0) {
    if (text && maxCount > 0) text[0] = 0;
    return 0;
  }
  const std::wstring& title = entry->record.title;
  // One place is kept for the terminator: the title "Hello" with maxCount 4 yields "Hel" and
  // returns 3. The text comes straight from the record, without a message to the window.
  const size_t n = std::min(title.size(), static_cast<size_t>(maxCount - 1));
  title.copy(text, n);
  text[n] = 0;
  return static_cast<int>(n);
}

int WINAPI GetWindowTextLengthW(HWND hwnd) {
  WindowEntry* entry = FindEntry(hwnd);
  return entry ? static_cast<int>(entry->record.title.size()) : 0;
}

}  // extern "C"
