// The web browser control's COM face, the same over every engine:
// IWebBrowser2, the DWebBrowserEvents2 connection point, in-place
// activation, the document and its script object.
#include <atlbase.h>
#include <exdisp.h>
#include <mshtml.h>
#include <ocidl.h>

#include <memory>

#include "ax_host.h"
#include "browser_engine.h"
#include "browser_events.h"
#include "com_object.h"
#include "page_document.h"

namespace platform {
namespace {

// The control is one COM object with a single reference count behind all its bases. The host
// drives it through BrowserControl, the engine reports back through BrowserSite, and clients use
// the COM interfaces. Calls for the page go through Engine(), which turns null at Close, so a
// control still referenced after that does nothing or reports failure.
class WebBrowser final : public BrowserControl,
                         public BrowserSite,
                         public NamelessDispatch<IWebBrowser2>,
                         public IConnectionPointContainer,
                         public IOleInPlaceActiveObject {
 public:
  WebBrowser() { m_events.Attach(new BrowserEvents()); }

  // The external object is set before loading starts, so the page can find it from its first
  // script on. On false there is no engine, and the control is of no use.
  bool Start(HWND host, const RECT& clientRect, const std::wstring& url, IDispatch* external) {
    m_engine = BrowserEngines().CreateEngine(host, clientRect, *this);
    if (!m_engine) return false;
    m_engine->SetExternal(external);
    m_engine->Load(url);
    return true;
  }

  // ---- BrowserControl ----
  IUnknown* GetUnknown() override { return static_cast<IWebBrowser2*>(this); }
  void SetExternal(IDispatch* external) override {
    if (BrowserEngine* engine = Engine()) engine->SetExternal(external);
  }
  void SetBounds(const RECT& clientRect) override {
    if (BrowserEngine* engine = Engine()) engine->SetBounds(clientRect);
  }
  void Focus() override {
    if (BrowserEngine* engine = Engine()) engine->Focus();
  }
  // The flag is set first: releasing sinks or closing the engine may call back in, and such calls,
  // a second Close included, then find no engine. The engine object itself is not deleted here but
  // with the control, so an engine that is still running further up the call stack keeps its
  // memory.
  void Close() override {
    BrowserEngine* engine = Engine();
    if (!engine) return;
    m_closed = true;
    m_events->DropAll();
    engine->Close();
  }

  // ---- BrowserSite ----
  IUnknown* ControlUnknown() override { return GetUnknown(); }
  void RaiseEvent(DISPID id, DISPPARAMS* params) override {
    // The sinks may release the control meanwhile.
    ATL::CComPtr<BrowserEvents> events = m_events;
    events->Raise(id, params);
  }
  std::vector<IDispatch*> EventSinks() const override { return m_events->Sinks(); }

  // ---- IUnknown ----
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    // Several bases derive from IUnknown, so the cast names one of them. It must be the same one
    // as in GetUnknown, because COM compares IUnknown pointers to tell whether two interfaces
    // belong to one object.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IWebBrowser2)
      return HandOut(static_cast<IWebBrowser2*>(this), object);
    if (riid == IID_IConnectionPointContainer)
      return HandOut(static_cast<IConnectionPointContainer*>(this), object);
    if (riid == IID_IOleInPlaceActiveObject)
      return HandOut(static_cast<IOleInPlaceActiveObject*>(this), object);
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG refs = --m_refs;
    if (refs == 0) delete this;
    return refs;
  }

  // ---- IWebBrowser2 ----
  HRESULT STDMETHODCALLTYPE get_Document(IDispatch** document) override {
    if (!document) return E_POINTER;
    *document = nullptr;
    if (!Engine()) return E_FAIL;
    // The script object reaches the engine through this control, which it
    // keeps alive.
    ATL::CComPtr<IHTMLDocument2> doc = NewPageDocument(GetUnknown(), [this] { return Engine(); });
    // The query adds the caller's reference and the local one goes at return, leaving the caller
    // as sole owner. Each call makes a new document, so identifiers from one script object do not
    // carry over to another.
    return doc->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(document));
  }
  HRESULT STDMETHODCALLTYPE get_LocationURL(BSTR* url) override {
    if (!url) return E_POINTER;
    BrowserEngine* engine = Engine();
    // A closed control answers with S_OK and an empty string, not with an error.
    const std::wstring text = engine ? engine->LocationUrl() : std::wstring();
    *url = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_RegisterAsDropTarget(VARIANT_BOOL* value) override {
    if (!value) return E_POINTER;
    *value = m_dropTarget ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  // FALSE: nothing dropped on the view is opened.
  HRESULT STDMETHODCALLTYPE put_RegisterAsDropTarget(VARIANT_BOOL value) override {
    // Any nonzero value counts as true: after putting 1, the getter returns VARIANT_TRUE, which is
    // -1. The setting is kept even when there is no engine to take it.
    m_dropTarget = value != VARIANT_FALSE;
    if (BrowserEngine* engine = Engine()) engine->SetDropTarget(m_dropTarget);
    return S_OK;
  }

  // ---- IConnectionPointContainer ----
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** point) override {
    if (!point) return E_POINTER;
    *point = nullptr;
    if (riid != DIID_DWebBrowserEvents2 || !Engine()) return CONNECT_E_NOCONNECTION;
    return HandOut(static_cast<IConnectionPoint*>(m_events.p), reinterpret_cast<void**>(point));
  }

  // ---- IOleInPlaceActiveObject ----
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG msg) override {
    BrowserEngine* engine = Engine();
    // S_FALSE stands for a key the page did not use, a null message and a closed control alike.
    return msg && engine && engine->TranslateAccelerator(*msg) ? S_OK : S_FALSE;
  }

 private:
  // Covers a control that is released without the host having closed it; after an earlier Close,
  // or a failed Start, this does nothing.
  ~WebBrowser() { Close(); }

  // Null before the engine is made and once the control is closed.
  BrowserEngine* Engine() const { return m_closed ? nullptr : m_engine.get(); }

  ULONG m_refs = 1;
  std::unique_ptr<BrowserEngine> m_engine;
  // A COM object with its own count: a client that holds the connection point may keep it after
  // the control is gone.
  ATL::CComPtr<BrowserEvents> m_events;
  bool m_closed = false;
  bool m_dropTarget = true;
};

}  // namespace

ATL::CComPtr<BrowserControl> NewBrowserControl(HWND host, const RECT& clientRect,
                                               const std::wstring& url, IDispatch* external) {
  ATL::CComPtr<WebBrowser> control;
  control.Attach(new WebBrowser());
  if (!control->Start(host, clientRect, url, external)) return {};
  // The returned pointer adds its own reference before the local one is dropped, so the count goes
  // from 1 to 2 and back to 1. When Start fails, the local pointer's release deletes the control.
  return ATL::CComPtr<BrowserControl>(control.p);
}

}  // namespace platform
