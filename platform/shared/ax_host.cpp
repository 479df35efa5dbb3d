// The control host: host object, window procedure and AtlAxWinInit.
#include "ax_host.h"

#include <atlbase.h>

#include <unordered_map>
#include <utility>

#include "com_object.h"

namespace platform {

namespace {

// One per host window. Reference-counted: the window holds one reference
// from WM_CREATE to WM_NCDESTROY; QueryHost callers hold theirs briefly.
class AxHost final : public platform::ComObject<IAxWinHostWindow> {
 public:
  // The destructor undoes both steps, so OLE and the module stay in use for as long as the host
  // object lives, even past its window.
  explicit AxHost(HWND hwnd) : m_hwnd(hwnd) {
    OleInitialize(nullptr);
    if (ATL::_pAtlModule) ATL::_pAtlModule->Lock();
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IAxWinHostWindow) {
      *object = static_cast<IAxWinHostWindow*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }

  HRESULT STDMETHODCALLTYPE CreateControl(LPCOLESTR name, HWND hwnd, IStream* stream) override {
    return CreateControlEx(name, hwnd, stream, nullptr, IID_NULL, nullptr);
  }

  // Every name is taken as an address to show in the browser control; the
  // stream and the event sink are not used.
  HRESULT STDMETHODCALLTYPE CreateControlEx(LPCOLESTR name, HWND, IStream*, IUnknown** control,
                                            REFIID, IUnknown*) override {
    if (control) *control = nullptr;
    if (!name || !name[0] || !m_hwnd) return E_INVALIDARG;
    CloseControl();
    RECT client = {};
    GetClientRect(m_hwnd, &client);
    m_control = NewBrowserControl(m_hwnd, client, name, m_external);
    if (!m_control) return E_FAIL;
    if (control) {
      *control = m_control->GetUnknown();
      (*control)->AddRef();
    }
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE AttachControl(IUnknown*, HWND) override { return E_NOTIMPL; }

  HRESULT STDMETHODCALLTYPE QueryControl(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    return m_control ? m_control->GetUnknown()->QueryInterface(riid, object) : E_NOINTERFACE;
  }

  HRESULT STDMETHODCALLTYPE SetExternalDispatch(IDispatch* external) override {
    m_external = external;
    if (m_control) m_control->SetExternal(external);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE SetExternalUIHandler(IDocHostUIHandlerDispatch*) override {
    return E_NOTIMPL;
  }

  // Adds no reference: the pointer is only borrowed and may become invalid once the control is
  // closed.
  IUnknown* ControlUnknown() const { return m_control ? m_control->GetUnknown() : nullptr; }

  void OnSize() {
    if (!m_control) return;
    RECT client = {};
    GetClientRect(m_hwnd, &client);
    m_control->SetBounds(client);
  }

  void OnFocus() {
    if (m_control) m_control->Focus();
  }

  // The window goes: the control with it; the host object may outlive the
  // window while others hold it, but no longer reaches the window.
  void OnDestroy() {
    // The control is closed first, so SetExternalDispatch then only drops the host's reference and
    // has no control left to inform.
    CloseControl();
    SetExternalDispatch(nullptr);
    m_hwnd = nullptr;
  }

 private:
  ~AxHost() {
    CloseControl();
    if (ATL::_pAtlModule) ATL::_pAtlModule->Unlock();
    OleUninitialize();
  }

  void CloseControl() {
    ATL::CComPtr<BrowserControl> control = std::move(m_control);
    if (control) control->Close();
  }

  HWND m_hwnd;
  ATL::CComPtr<BrowserControl> m_control;
  ATL::CComPtr<IDispatch> m_external;
};

// The window's reference on its host object.
std::unordered_map<HWND, ATL::CComPtr<AxHost>>& Hosts() {
  static std::unordered_map<HWND, ATL::CComPtr<AxHost>> hosts;
  return hosts;
}

AxHost* HostOf(HWND hwnd) {
  auto it = Hosts().find(hwnd);
  return it == Hosts().end() ? nullptr : it->second;
}

UINT GetHostMessage() {
  // The system assigns the number at run time and gives the same one for the same text, so asking
  // once is enough. It is no constant, which is why the window procedure compares it after the
  // switch.
  static const UINT id = RegisterWindowMessageW(L"WM_ATLGETHOST");
  return id;
}

UINT GetControlMessage() {
  static const UINT id = RegisterWindowMessageW(L"WM_ATLGETCONTROL");
  return id;
}

}  // namespace

LRESULT CALLBACK AxHostWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  AxHost* host = HostOf(hwnd);
  switch (msg) {
    case WM_CREATE:
      if (!host) Hosts()[hwnd].Attach(new AxHost(hwnd));
      return 0;
    case WM_SIZE:
      if (host) host->OnSize();
      return 0;
    case WM_SETFOCUS:
      if (host) host->OnFocus();
      return 0;
    case WM_DESTROY:
      if (host) host->OnDestroy();
      return 0;
    case WM_NCDESTROY:
      if (host) {
        // Out of the map before the last release, which may reach it.
        ATL::CComPtr<AxHost> gone = std::move(Hosts()[hwnd]);
        Hosts().erase(hwnd);
      }
      return 0;
    default:
      break;
  }
  if (msg == GetHostMessage())
    return host ? reinterpret_cast<LRESULT>(static_cast<IUnknown*>(host)) : 0;
  if (msg == GetControlMessage()) return host ? reinterpret_cast<LRESULT>(host->ControlUnknown()) : 0;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace platform

namespace ATL {

BOOL AtlAxWinInit() {
  platform::GetHostMessage();
  platform::GetControlMessage();
  const UINT style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  // A window class takes a system color as its index plus one, so that index 0 is not mistaken for
  // a null brush.
  const HBRUSH background = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1));
  bool ok = AtlRegisterWindowClass(L"AtlAxWin140", platform::AxHostWindowProc, style, background,
                                   arrow) != 0;
  // The earlier result is tested last, so the second class is registered even when the first one
  // failed.
  ok = AtlRegisterWindowClass(L"AtlAxWinLic140", platform::AxHostWindowProc, style, background,
                              arrow) != 0 &&
       ok;
  return ok ? TRUE : FALSE;
}

}  // namespace ATL
