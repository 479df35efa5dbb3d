// The window operations the page calls on its own window. None writes the
// result, none reports the status of the Windows calls it makes.
#include <cstdint>
#include <cwchar>

#include "HtmlControl.h"
#include "ScriptArguments.h"

namespace args = script_arguments;

namespace {

// Signed 32-bit arithmetic as the page's numbers get it on Windows: the
// sum wraps, the division truncates toward zero.
int32_t Wrap32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

int CentredOrigin(LONG low, LONG high, int size) {
  return Wrap32(static_cast<int64_t>(low) + high - size) / 2;
}

bool IsMouseText(const VARIANT* v) {
  const wchar_t* text = nullptr;
  return args::ReadText(v, &text) && text && std::wcscmp(text, L"mouse") == 0;
}

// An offset that is not a whole number counts as 0.
int OffsetOrZero(const DISPPARAMS* params, UINT k) {
  int value = 0;
  args::ReadWholeNumber(args::At(params, k), &value);
  return value;
}

}  // namespace

// Forms: (width, height) centred; (x, y, width, height) from the reference
// rectangle's corner; ("mouse", x, y, width, height) from the cursor. Any
// other count of two or more centres the window with the last two arguments
// as width and height. Fewer than two arguments, or a width or height that
// is not a whole number, do nothing.
void HtmlControl::Show(DISPPARAMS* params, VARIANT*) {
  const UINT count = args::Count(params);
  if (count < 2) return;
  int width = 0, height = 0;
  if (!args::ReadWholeNumber(args::At(params, count - 1), &width) ||
      !args::ReadWholeNumber(args::At(params, count), &height))
    return;

  HWND reference = ::GetParent(m_hWnd);
  if (!::IsWindow(reference)) reference = ::GetDesktopWindow();
  RECT area = {};
  ::GetWindowRect(reference, &area);

  int x = 0, y = 0;
  if (count == 4) {
    x = Wrap32(static_cast<int64_t>(area.left) + OffsetOrZero(params, 1));
    y = Wrap32(static_cast<int64_t>(area.top) + OffsetOrZero(params, 2));
  } else if (count == 5 && IsMouseText(args::At(params, 1))) {
    POINT cursor = {0, 0};
    ::GetCursorPos(&cursor);
    x = Wrap32(static_cast<int64_t>(cursor.x) + OffsetOrZero(params, 2));
    y = Wrap32(static_cast<int64_t>(cursor.y) + OffsetOrZero(params, 3));
  } else {
    x = CentredOrigin(area.left, area.right, width);
    y = CentredOrigin(area.top, area.bottom, height);
  }
  ::MoveWindow(m_hWnd, x, y, width, height, TRUE);
  // The window handles no size message, so the browser is fitted here.
  ResizeBrowserToClient();
  ::ShowWindow(m_hWnd, SW_SHOW);
}

// The close request: the page shows its close dialog; the window stays.
void HtmlControl::Close(DISPPARAMS*, VARIANT*) { CallPageFunctionIgnoringResult(L"DisplayCloseModal"); }

void HtmlControl::SetTitle(DISPPARAMS* params, VARIANT*) {
  const wchar_t* title = nullptr;
  if (args::Count(params) != 1 || !args::ReadText(args::At(params, 1), &title)) return;
  ::SetWindowTextW(m_hWnd, title);
}

// Posted, so that the move starts from the loop after the page's call.
void HtmlControl::DragWindow(DISPPARAMS*, VARIANT*) {
  ::PostMessageW(m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

// The hit-test code goes on unchecked; without one, the bottom-right corner.
void HtmlControl::ResizeWindow(DISPPARAMS* params, VARIANT*) {
  int hitTest = HTBOTTOMRIGHT;
  if (args::Count(params) == 1 && !args::ReadWholeNumber(args::At(params, 1), &hitTest))
    hitTest = HTBOTTOMRIGHT;
  ::PostMessageW(m_hWnd, WM_NCLBUTTONDOWN, static_cast<WPARAM>(static_cast<intptr_t>(hitTest)), 0);
}

void HtmlControl::MinimizeWindow(DISPPARAMS*, VARIANT*) { ::ShowWindow(m_hWnd, SW_SHOWMINIMIZED); }

// Goes by its own flag only, never by the window's state. The flag turns
// before ShowWindow: while that waits for the window manager the page's
// next call may be served, and a second toggle must go the other way.
void HtmlControl::ToggleMaximizeNormalWindow(DISPPARAMS*, VARIANT*) {
  const bool maximize = !m_isMaximized;
  m_isMaximized = maximize;
  ::ShowWindow(m_hWnd, maximize ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
  ResizeBrowserToClient();
}

// Percentages outside 0..100 are not clamped: the alpha is the low 8 bits
// of the quotient. The layered style, once added, stays.
void HtmlControl::SetOpacity(DISPPARAMS* params, VARIANT*) {
  int percent = 100;
  if (args::Count(params) == 1 && !args::ReadWholeNumber(args::At(params, 1), &percent))
    percent = 100;
  const LONG exStyle = ::GetWindowLongW(m_hWnd, GWL_EXSTYLE);
  ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
  const int32_t alpha = Wrap32(static_cast<int64_t>(percent) * 255) / 100;
  ::SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(alpha & 0xFF), LWA_ALPHA);
}

void HtmlControl::SpawnBrowser(DISPPARAMS* params, VARIANT*) {
  const wchar_t* file = nullptr;
  if (args::Count(params) != 1 || !args::ReadText(args::At(params, 1), &file)) file = nullptr;
  ::ShellExecuteW(nullptr, L"open", file, nullptr, nullptr, SW_SHOWNORMAL);
}
