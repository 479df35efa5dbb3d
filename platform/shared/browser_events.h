// The browser control's DWebBrowserEvents2 connection point.
#pragma once

#include <atlbase.h>
#include <ocidl.h>

#include <map>
#include <vector>

#include "com_object.h"

namespace platform {

class BrowserEvents final : public ComObject<IConnectionPoint> {
 public:
  BrowserEvents() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  // The sink must give DWebBrowserEvents2 or at least IDispatch: events
  // arrive as Invoke calls.
  HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override;
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;

  // Invoke(id) on every sink advised when the event starts.
  void Raise(DISPID id, DISPPARAMS* params);
  // Oldest first; no reference is added.
  std::vector<IDispatch*> Sinks() const;
  // The control goes: subscriptions end with it.
  void DropAll();

 private:
  ~BrowserEvents() override = default;

  DWORD m_lastCookie = 0;
  std::map<DWORD, ATL::CComPtr<IDispatch>> m_sinks;
};

}  // namespace platform
