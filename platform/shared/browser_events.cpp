/*
 * Keeps the control's event subscriptions and delivers events to them. Advise stores a sink's
 * IDispatch under a new cookie, Unadvise removes it by that cookie, and Raise calls the sinks held
 * when it starts. Sink code may call back in during these steps, so references are copied or moved
 * out of the map first.
 */
#include "browser_events.h"

#include <exdisp.h>

#include <utility>

namespace platform {

HRESULT STDMETHODCALLTYPE BrowserEvents::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IConnectionPoint) return HandOut(this, object);
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE BrowserEvents::Advise(IUnknown* sink, DWORD* cookie) {
  if (!sink || !cookie) return E_POINTER;
  ATL::CComPtr<IDispatch> dispatch;
  if (FAILED(sink->QueryInterface(DIID_DWebBrowserEvents2, reinterpret_cast<void**>(&dispatch))) &&
      FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))))
    return CONNECT_E_NOCONNECTION;
  *cookie = ++m_lastCookie;
  // Cookies count up from 1, so the map's key order is the order of subscription, which Raise and
  // Sinks follow.
  m_sinks[*cookie] = std::move(dispatch);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE BrowserEvents::Unadvise(DWORD cookie) {
  auto it = m_sinks.find(cookie);
  if (it == m_sinks.end()) return CONNECT_E_NOCONNECTION;
  // The sink's release may reach back here: it leaves the map first.
  ATL::CComPtr<IDispatch> sink = std::move(it->second);
  m_sinks.erase(it);
  return S_OK;
}

void BrowserEvents::Raise(DISPID id, DISPPARAMS* params) {
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  // A sink may unadvise (or close the control) while it handles the event.
  std::vector<ATL::CComPtr<IDispatch>> sinks;
  for (const auto& entry : m_sinks) sinks.push_back(entry.second);
  for (const auto& sink : sinks)
    sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, params ? params : &none,
                 nullptr, nullptr, nullptr);
}

std::vector<IDispatch*> BrowserEvents::Sinks() const {
  std::vector<IDispatch*> sinks;
  for (const auto& entry : m_sinks) sinks.push_back(entry.second);
  return sinks;
}

void BrowserEvents::DropAll() {
  // The references go with this local, after the member is empty: a sink that calls Unadvise from
  // its release finds no entry.
  auto sinks = std::move(m_sinks);
  m_sinks.clear();
}

}  // namespace platform
