// HtmlControl: construction, the modal run, the message map and the
// browser host child.
#include "HtmlControl.h"

#include <mshtml.h>
#include <ocidl.h>

#include <string>

namespace {

// An overlapped window with a caption and a system menu; no sizing border,
// no minimise or maximise box, not visible until the page calls Show.
constexpr DWORD kWindowStyle = WS_CAPTION | WS_SYSMENU;

}  // namespace

HtmlControl::HtmlControl(const wchar_t* pageName)
    : m_isMaximized(false), m_pageName(pageName) {
  ATL::AtlAxWinInit();
  // This order gives the identifiers 100000 to 100011.
  RegisterMethod(L"Show", &HtmlControl::Show, false);
  RegisterMethod(L"Close", &HtmlControl::Close, false);
  RegisterMethod(L"SetTitle", &HtmlControl::SetTitle, false);
  RegisterMethod(L"DragWindow", &HtmlControl::DragWindow, false);
  RegisterMethod(L"ResizeWindow", &HtmlControl::ResizeWindow, false);
  RegisterMethod(L"MinimizeWindow", &HtmlControl::MinimizeWindow, false);
  RegisterMethod(L"ToggleMaximizeNormalWindow", &HtmlControl::ToggleMaximizeNormalWindow, false);
  RegisterMethod(L"SetOpacity", &HtmlControl::SetOpacity, false);
  RegisterMethod(L"Quit", &HtmlControl::Quit, false);
  RegisterMethod(L"LaunchVeltro", &HtmlControl::LaunchVeltro, false);
  RegisterMethod(L"UILog", &HtmlControl::UILog, false);
  RegisterMethod(L"SpawnBrowser", &HtmlControl::SpawnBrowser, false);
}

// Does not destroy a window: DoModal has destroyed it before returning.
HtmlControl::~HtmlControl() = default;

int HtmlControl::DoModal(HWND parent) {
  bool parentWasEnabled = false;
  if (parent) {
    parentWasEnabled = ::IsWindowEnabled(parent) != FALSE;
    if (parentWasEnabled) ::EnableWindow(parent, FALSE);
  }
  RECT rect = {0, 0, 0, 0};
  if (!Create(parent, rect, L"", kWindowStyle, 0)) {
    // Nothing could end a loop on a window that does not exist.
    if (parent && parentWasEnabled) ::EnableWindow(parent, TRUE);
    return -1;
  }
  const int result = RunMessageLoop();
  if (parent) ::SetForegroundWindow(parent);
  DestroyWindow();
  if (parent && parentWasEnabled) ::EnableWindow(parent, TRUE);
  return result;
}

int HtmlControl::RunMessageLoop() {
  MSG msg = {};
  for (;;) {
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) break;
    // With no window filter this means that no message can come any more.
    if (got == -1) return -1;
    ::TranslateMessage(&msg);
    // A close posted to any window of the thread ends the run undispatched.
    if (msg.message == WM_CLOSE) break;
    // Offered to the browser first, whatever window it was queued for.
    if (msg.message == WM_KEYDOWN) ::SendMessageW(m_hWnd, WM_KEYDOWN, msg.wParam, msg.lParam);
    ::DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

BOOL HtmlControl::ProcessWindowMessage(HWND, UINT msg, WPARAM wParam, LPARAM lParam,
                                       LRESULT& result, DWORD msgMapId) {
  if (msgMapId != 0) return FALSE;
  BOOL handled = TRUE;
  switch (msg) {
    case WM_CREATE:
      result = OnCreate(msg, wParam, lParam, handled);
      return handled;
    case WM_KEYDOWN:
      result = OnKeyDown(msg, wParam, lParam, handled);
      return handled;
    case WM_SIZING:
      ResizeBrowserToClient();
      result = 0;
      return TRUE;
    case WM_CLOSE:
      result = OnClose(msg, wParam, lParam, handled);
      return handled;
    default:
      return FALSE;
  }
}

LRESULT HtmlControl::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
  RECT client = {};
  GetClientRect(&client);
  // An empty title: the host creates no control by itself.
  if (!m_browserHost.Create(m_hWnd, client, L"", WS_CHILD | WS_VISIBLE, 0)) return 0;

  m_browserHost.SetExternalDispatch(static_cast<DWebBrowserEvents2*>(this));

  wchar_t modulePath[MAX_PATH] = {};
  // A path too long for the buffer comes back cut; the text up to its NUL
  // is the path, exactly as returned and not escaped.
  ::GetModuleFileNameW(nullptr, modulePath, MAX_PATH);
  const wchar_t* pageName = m_pageName;
  const std::wstring url =
      L"res://" + std::wstring(modulePath) + L"/" + (pageName ? pageName : L"");
  m_browserHost.CreateControlEx(url.c_str());

  ATL::CComPtr<IWebBrowser2> browser;
  if (SUCCEEDED(m_browserHost.QueryControl(IID_IWebBrowser2, reinterpret_cast<void**>(&browser))) &&
      browser) {
    // Events come to this object for the life of the control; it refuses
    // them all, which leaves each to the control's default.
    ATL::CComPtr<IConnectionPointContainer> container;
    if (SUCCEEDED(browser->QueryInterface(IID_IConnectionPointContainer,
                                          reinterpret_cast<void**>(&container))) &&
        container) {
      ATL::CComPtr<IConnectionPoint> point;
      if (SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point)) && point) {
        DWORD cookie = 0;
        point->Advise(static_cast<DWebBrowserEvents2*>(this), &cookie);
      }
    }
    // Files dropped on the window must not be opened by the browser.
    browser->put_RegisterAsDropTarget(VARIANT_FALSE);
  }
  m_browserHost.SetFocus();
  return 0;
}

LRESULT HtmlControl::OnKeyDown(UINT msg, WPARAM wParam, LPARAM lParam, BOOL&) {
  ATL::CComPtr<IOleInPlaceActiveObject> active;
  if (FAILED(m_browserHost.QueryControl(IID_IOleInPlaceActiveObject,
                                        reinterpret_cast<void**>(&active))) ||
      !active)
    return 0;
  MSG key = {m_hWnd, msg, wParam, lParam, 0, {0, 0}};
  // The loop dispatches the key whatever the control makes of it.
  active->TranslateAccelerator(&key);
  return 0;
}

// The window stays open: the page shows its close dialog instead.
LRESULT HtmlControl::OnClose(UINT, WPARAM, LPARAM, BOOL&) {
  CallPageFunctionIgnoringResult(L"DisplayCloseModal");
  return 0;
}

void HtmlControl::ResizeBrowserToClient() {
  RECT client = {};
  GetClientRect(&client);
  m_browserHost.MoveWindow(client.left, client.top, client.right - client.left,
                           client.bottom - client.top, TRUE);
}
