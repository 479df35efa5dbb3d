// The ATL control host: window class "AtlAxWin140" holding an ActiveX
// control (here: the web browser control). The host window answers the
// registered messages "WM_ATLGETHOST" and "WM_ATLGETCONTROL" with its host
// object and its control.
#pragma once

#include "atlwin.h"
#include "ocidl.h"

struct IDocHostUIHandlerDispatch;

struct IAxWinHostWindow : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CreateControl(LPCOLESTR name, HWND hwnd, IStream* stream) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateControlEx(LPCOLESTR name, HWND hwnd, IStream* stream,
                                                    IUnknown** control, REFIID sinkIid,
                                                    IUnknown* sink) = 0;
  virtual HRESULT STDMETHODCALLTYPE AttachControl(IUnknown* control, HWND hwnd) = 0;
  virtual HRESULT STDMETHODCALLTYPE QueryControl(REFIID riid, void** object) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetExternalDispatch(IDispatch* external) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetExternalUIHandler(IDocHostUIHandlerDispatch* handler) = 0;

 protected:
  // Protected, so that delete through the interface does not compile: the object's life ends
  // through Release.
  ~IAxWinHostWindow() = default;
};

extern "C" {
extern const IID IID_IAxWinHostWindow;
}

namespace ATL {

// Registers "AtlAxWin140", "AtlAxWinLic140" and the two messages.
BOOL AtlAxWinInit();

class CAxWindow : public CWindow {
 public:
  CAxWindow(HWND hwnd = nullptr) : CWindow(hwnd) {}
  // Only the handle changes; the window held before is not destroyed.
  CAxWindow& operator=(HWND hwnd) {
    m_hWnd = hwnd;
    return *this;
  }

  static LPCWSTR GetWndClassName() { return L"AtlAxWin140"; }

  HWND Create(HWND parent, const RECT& rect, LPCWSTR windowName = nullptr, DWORD style = 0,
              DWORD exStyle = 0, HMENU menu = nullptr, LPVOID param = nullptr) {
    return CWindow::Create(GetWndClassName(), parent, rect, windowName, style, exStyle, menu, param);
  }

  // The window answers with a plain pointer in the message result, which is not released here; the
  // reference the caller must release comes from QueryInterface. A window that does not know the
  // message answers 0, which becomes E_FAIL.
  HRESULT QueryHost(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    auto* host = reinterpret_cast<IUnknown*>(
        SendMessage(::RegisterWindowMessageW(L"WM_ATLGETHOST")));
    return host ? host->QueryInterface(riid, object) : E_FAIL;
  }
  // Same exchange as QueryHost, but the reply is the control inside the host; with no control yet,
  // a zero reply gives E_FAIL.
  HRESULT QueryControl(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    auto* control = reinterpret_cast<IUnknown*>(
        SendMessage(::RegisterWindowMessageW(L"WM_ATLGETCONTROL")));
    return control ? control->QueryInterface(riid, object) : E_FAIL;
  }
  HRESULT SetExternalDispatch(IDispatch* external) {
    CComPtr<IAxWinHostWindow> host;
    // The smart pointer's & gives the address of its raw pointer without releasing it, so it must
    // be empty here, as it is just after construction. Its reference is dropped on return.
    HRESULT hr = QueryHost(IID_IAxWinHostWindow, reinterpret_cast<void**>(&host));
    if (FAILED(hr)) return hr;
    return host->SetExternalDispatch(external);
  }
  // The host window must exist already, since the host object is asked for by message. The control
  // is then created in this same window, with IID_NULL as the sink's interface.
  HRESULT CreateControlEx(LPCOLESTR name, IStream* stream = nullptr, IUnknown** control = nullptr,
                          IUnknown** sink = nullptr) {
    CComPtr<IAxWinHostWindow> host;
    HRESULT hr = QueryHost(IID_IAxWinHostWindow, reinterpret_cast<void**>(&host));
    if (FAILED(hr)) return hr;
    return host->CreateControlEx(name, m_hWnd, stream, control, IID_NULL, sink ? *sink : nullptr);
  }
};

}  // namespace ATL
