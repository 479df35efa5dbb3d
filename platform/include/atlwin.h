// ATL windows: CWindow, CWinTraits and CWindowImpl. The window procedure
// finds its object through a binding made on the window's first message
// (our stand-in for ATL's machine-code thunk).
#pragma once

#include "atlbase.h"
#include "windows.h"

namespace ATL {

// Wraps window handles in C++ objects and routes window messages to them. CWindow forwards calls
// to the handle it holds and has no destructor, so it never destroys the window by itself.
// CWindowImpl::Create registers a class, records the object as the one being created and calls
// CreateWindowExW; the first message to reach StartWindowProc binds the handle to that object.
// Messages then pass through StartWindowProc to WindowProc, to the object's ProcessWindowMessage
// and, if unhandled, to the default procedure. WM_NCDESTROY ends the binding.
class CWindow {
 public:
  HWND m_hWnd = nullptr;

  CWindow(HWND hwnd = nullptr) : m_hWnd(hwnd) {}
  operator HWND() const { return m_hWnd; }

  HWND Create(LPCWSTR className, HWND parent, const RECT& rect, LPCWSTR windowName = nullptr,
              DWORD style = 0, DWORD exStyle = 0, HMENU menu = nullptr, LPVOID param = nullptr) {
    m_hWnd = ::CreateWindowExW(exStyle, className, windowName, style, rect.left, rect.top,
                               rect.right - rect.left, rect.bottom - rect.top, parent, menu,
                               _pAtlModule ? _pAtlModule->GetModuleInstance() : nullptr, param);
    return m_hWnd;
  }
  // The handle is cleared only on success, so after a failed call the object still refers to its
  // window.
  BOOL DestroyWindow() {
    BOOL ok = ::DestroyWindow(m_hWnd);
    if (ok) m_hWnd = nullptr;
    return ok;
  }
  BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
  HWND GetParent() const { return ::GetParent(m_hWnd); }
  BOOL GetClientRect(LPRECT rect) const { return ::GetClientRect(m_hWnd, rect); }
  BOOL GetWindowRect(LPRECT rect) const { return ::GetWindowRect(m_hWnd, rect); }
  BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) {
    return ::MoveWindow(m_hWnd, x, y, width, height, repaint);
  }
  BOOL ShowWindow(int cmdShow) { return ::ShowWindow(m_hWnd, cmdShow); }
  BOOL SetWindowText(LPCWSTR text) { return ::SetWindowTextW(m_hWnd, text); }
  HWND SetFocus() { return ::SetFocus(m_hWnd); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
  LONG GetWindowLong(int index) const { return ::GetWindowLongW(m_hWnd, index); }
  LONG SetWindowLong(int index, LONG value) { return ::SetWindowLongW(m_hWnd, index, value); }
  LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::SendMessageW(m_hWnd, msg, wParam, lParam);
  }
  BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::PostMessageW(m_hWnd, msg, wParam, lParam);
  }
};

// Supplies the styles for a Create call that passes 0. A nonzero style replaces the default and is
// not merged with it: passing WS_VISIBLE to CControlWinTraits yields no WS_CHILD. A style of 0
// cannot be requested when the default is nonzero.
template <DWORD t_dwStyle = 0, DWORD t_dwExStyle = 0>
class CWinTraits {
 public:
  static DWORD GetWndStyle(DWORD style) { return style == 0 ? t_dwStyle : style; }
  static DWORD GetWndExStyle(DWORD exStyle) { return exStyle == 0 ? t_dwExStyle : exStyle; }
};
typedef CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0> CControlWinTraits;

class CMessageMap {
 public:
  // Returns nonzero when the message was handled, and then result is the reply; otherwise
  // WindowProc drops result and calls the default procedure.
  virtual BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                    LRESULT& result, DWORD msgMapId) = 0;

 protected:
  ~CMessageMap() = default;
};

// Binding of window handles to their CWindowImpl objects (platform/shared).
void AtlBindWindowObject(HWND hwnd, CMessageMap* object);
CMessageMap* AtlFindWindowObject(HWND hwnd);
void AtlUnbindWindowObject(HWND hwnd);
// The object whose Create call is running on this thread; its window's first
// message binds the handle to it.
void AtlSetCreatingObject(CMessageMap* object);
CMessageMap* AtlTakeCreatingObject();
// Registers (once per name) a window class with the given procedure.
ATOM AtlRegisterWindowClass(LPCWSTR className, WNDPROC proc, UINT style, HBRUSH background,
                            HCURSOR cursor);

template <class T, class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImpl : public TBase, public CMessageMap {
 public:
  const MSG* m_pCurrentMsg = nullptr;
  DWORD m_dwState = 0;
  // Receives the messages that ProcessWindowMessage leaves unhandled; it must always point to a
  // callable procedure.
  WNDPROC m_pfnSuperWindowProc = ::DefWindowProcW;

  CWindowImpl() = default;
  CWindowImpl(const CWindowImpl&) = delete;
  CWindowImpl& operator=(const CWindowImpl&) = delete;
  // Removes the binding but does not destroy the window, so that later messages are not sent to a
  // dead object. After WM_NCDESTROY the handle is already null and nothing is left to undo.
  virtual ~CWindowImpl() {
    if (this->m_hWnd) AtlUnbindWindowObject(this->m_hWnd);
  }

  virtual WNDPROC GetWindowProc() { return WindowProc; }
  virtual void OnFinalMessage(HWND) {}

  HWND Create(HWND parent, const RECT& rect, LPCWSTR windowName = nullptr, DWORD style = 0,
              DWORD exStyle = 0, HMENU menu = nullptr, LPVOID param = nullptr) {
    wchar_t className[32];
    MakeClassName(className);
    AtlRegisterWindowClass(className, StartWindowProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,
                           reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1)),
                           ::LoadCursorW(nullptr, IDC_ARROW));
    // Must come before CreateWindowExW, which sends the first messages before it returns.
    // StartWindowProc picks the object up there and sets m_hWnd, which is why Create does not
    // assign it.
    AtlSetCreatingObject(this);
    HWND hwnd = ::CreateWindowExW(TWinTraits::GetWndExStyle(exStyle), className, windowName,
                                  TWinTraits::GetWndStyle(style), rect.left, rect.top,
                                  rect.right - rect.left, rect.bottom - rect.top, parent, menu,
                                  _pAtlModule ? _pAtlModule->GetModuleInstance() : nullptr,
                                  param);
    AtlTakeCreatingObject();  // not consumed when creation failed early
    return hwnd;
  }

 private:
  // "ATL:" and the address of this class's window procedure, as ATL names
  // the classes it registers.
  static void MakeClassName(wchar_t* out) {
    static const wchar_t digits[] = L"0123456789ABCDEF";
    const wchar_t prefix[] = L"ATL:";
    int n = 0;
    for (; prefix[n]; ++n) out[n] = prefix[n];
    auto address = reinterpret_cast<uintptr_t>(&StartWindowProc);
    // Writes the address from its highest hex digit down, leading zeros included. With 64-bit
    // addresses shift runs from 60 to 0, giving 16 digits; with the prefix and the closing NUL
    // that is 21 characters, within the 32 that Create reserves.
    for (int shift = static_cast<int>(sizeof(address) * 8) - 4; shift >= 0; shift -= 4)
      out[n++] = digits[(address >> shift) & 0xF];
    out[n] = 0;
  }

  static LRESULT CALLBACK StartWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CMessageMap* object = AtlFindWindowObject(hwnd);
    if (!object) {
      object = AtlTakeCreatingObject();
      if (!object) return ::DefWindowProcW(hwnd, msg, wParam, lParam);
      // The handle is stored before the message is dispatched, so handlers of the very first
      // message can already use m_hWnd.
      static_cast<T*>(static_cast<CWindowImpl*>(object))->m_hWnd = hwnd;
      AtlBindWindowObject(hwnd, object);
    }
    // The procedure is asked for through a virtual call, so a derived class can put its own in
    // place of WindowProc.
    return static_cast<CWindowImpl*>(object)->GetWindowProc()(hwnd, msg, wParam, lParam);
  }

 protected:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<CWindowImpl*>(AtlFindWindowObject(hwnd));
    if (!self) return ::DefWindowProcW(hwnd, msg, wParam, lParam);
    MSG current = {hwnd, msg, wParam, lParam, 0, {0, 0}};
    // Handlers can cause further messages to the same window before they return. Saving the outer
    // message and restoring it afterwards keeps m_pCurrentMsg right for each nesting level.
    const MSG* previous = self->m_pCurrentMsg;
    self->m_pCurrentMsg = &current;
    LRESULT result = 0;
    BOOL handled = self->ProcessWindowMessage(hwnd, msg, wParam, lParam, result, 0);
    self->m_pCurrentMsg = previous;
    if (!handled) result = ::CallWindowProcW(self->m_pfnSuperWindowProc, hwnd, msg, wParam, lParam);
    // This is the last message a window gets, so the object lets go of the handle here.
    // OnFinalMessage comes last and gets the handle as an argument because m_hWnd is already null;
    // after it only the local result is used, so an override may delete the object.
    if (msg == WM_NCDESTROY) {
      AtlUnbindWindowObject(hwnd);
      self->m_hWnd = nullptr;
      self->OnFinalMessage(hwnd);
    }
    return result;
  }
};

}  // namespace ATL
