// The control host window class "AtlAxWin140" (and "AtlAxWinLic140"), common
// to both window backends. The shared part is the window procedure and the
// host object (IAxWinHostWindow); the browser control is common code too
// (web_browser.cpp), over the engine that the linked backend gives.
//
// Life of a host window:
//   WM_CREATE     OleInitialize for the thread; the host object is made.
//   SetExternalDispatch   the host keeps the IDispatch (a reference) and hands
//                 it to the control, now or when the control is created.
//   CreateControlEx(url)  NewBrowserControl over the host's client area;
//                 the control navigates to `url`.
//   WM_SIZE       the control takes the host's new client area (MoveWindow
//                 on the host window sends WM_SIZE).
//   WM_SETFOCUS   the control takes the keyboard focus.
//   WM_DESTROY    the control is closed and released.
//   WM_NCDESTROY  the window's reference on the host object goes; at the
//                 object's final release OleUninitialize runs.
// The registered messages "WM_ATLGETHOST" and "WM_ATLGETCONTROL" answer with
// the host object's and the control's IUnknown (no reference added), which
// is how CAxWindow::QueryHost and QueryControl reach them.
#pragma once

#include <atlhost.h>

#include <string>

namespace platform {

// A browser control as the host sees it. The object also implements the COM
// interfaces the program asks for through QueryControl (IWebBrowser2,
// IConnectionPointContainer, IOleInPlaceActiveObject).
class BrowserControl : public IUnknown {
 public:
  // The control's IUnknown (its identity); no reference is added.
  virtual IUnknown* GetUnknown() = 0;
  // The page's `external` object changed (may be null).
  virtual void SetExternal(IDispatch* external) = 0;
  // The host window's client area changed; `clientRect` has origin (0, 0).
  virtual void SetBounds(const RECT& clientRect) = 0;
  // The host window has the keyboard focus: pass it on to the view.
  virtual void Focus() = 0;
  // The host window goes away: drop the view and the native resources and
  // stop calling `external`. The host releases its reference right after;
  // other references may keep the COM object alive, but it stays inert.
  virtual void Close() = 0;

 protected:
  ~BrowserControl() = default;
};

// Creates a browser control inside the window `host` over `clientRect`,
// offering `external` (may be null) to the page as its external object,
// and starts navigating to `url`. Null when the backend has no engine for
// it.
ATL::CComPtr<BrowserControl> NewBrowserControl(HWND host, const RECT& clientRect, const std::wstring& url,
                                  IDispatch* external);

// The host window procedure (for tests and backends that need to recognise
// host windows); AtlAxWinInit registers both host classes with it.
LRESULT CALLBACK AxHostWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace platform
