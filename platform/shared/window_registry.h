// Private to platform/shared: the tables behind the user32 calls.
#pragma once

#include <windows.h>

#include <string>

#include "window_backend.h"

namespace platform::detail {

// A live window: the record the backend sees plus the core's own state.
struct WindowEntry {
  WindowRecord record;
  COLORREF colorKey = 0;
  bool layeredAttributesSet = false;
  bool destroying = false;  // DestroyWindow has begun; a second call is refused
};

struct WindowClass {
  ATOM atom = 0;
  std::wstring name;
  WNDCLASSEXW info = {};  // lpszClassName points at `name`
};

// Window names, class names and message names compare like Windows: without
// regard to ASCII letter case.
bool SameNameIgnoringCase(const std::wstring& a, const wchar_t* b);

WindowEntry* FindEntry(HWND hwnd);
// The window itself or a child window below it (owned windows do not count).
bool IsSelfOrDescendant(HWND candidate, HWND ancestor);
// A new entry with a fresh handle; handles are never reused.
WindowEntry& AddEntry();
void RemoveEntry(HWND hwnd);

// By name, or by atom when `name` is an integer resource (MAKEINTATOM).
WindowClass* FindClass(LPCWSTR name);

// The window that has the keyboard focus (null when none).
HWND& FocusHandle();

// Sends WM_MOVE / WM_SIZE for a change from `before` to the current rect.
void SendMoveAndSize(HWND hwnd, const RECT& before);

}  // namespace platform::detail
