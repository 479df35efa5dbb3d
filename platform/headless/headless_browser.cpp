// The scripted browser control of the headless backend: the COM surface the
// host relies on (IWebBrowser2, the DWebBrowserEvents2 connection point,
// IOleInPlaceActiveObject, the document's script object), with every call
// recorded for the test and the page's functions supplied by the test.
#include <exdisp.h>
#include <mshtml.h>
#include <ocidl.h>

#include "ax_host.h"
#include "headless.h"
#include "headless_state.h"
#include "com_object.h"

namespace platform::headless {

namespace {

using detail::TheState;

// The page's global script object: its names are the functions the test
// defined, looked up at call time.
class ScriptObject final : public platform::ComObject<IDispatch> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch) {
      *object = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }

  // Only the first name is looked up, by exact comparison. The id is the function's position plus
  // one, so the third function defined gets 3 and no function gets 0, which is DISPID_VALUE.
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    if (!names || !ids || count == 0) return E_INVALIDARG;
    const auto& functions = TheState().pageFunctions;
    for (size_t i = 0; i < functions.size(); ++i) {
      if (names[0] && functions[i].first == names[0]) {
        ids[0] = static_cast<DISPID>(i + 1);
        return S_OK;
      }
    }
    ids[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }

  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO*, UINT*) override {
    const auto& functions = TheState().pageFunctions;
    // Valid ids run from 1 to the number of functions; checking the lower bound first keeps a
    // negative id such as DISPID_UNKNOWN (-1) out of the unsigned comparison.
    if (id < 1 || static_cast<size_t>(id) > functions.size()) return DISP_E_MEMBERNOTFOUND;
    PageFunction function = functions[id - 1].second;  // the page may define more meanwhile
    // A name defined with an empty function can still be called: it succeeds and leaves the result
    // untouched.
    return function ? function(params, result) : S_OK;
  }

 private:
  ~ScriptObject() = default;
};

class ScriptDocument final : public platform::ComObject<platform::NamelessDispatch<IHTMLDocument2>> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IHTMLDocument2) {
      *object = static_cast<IHTMLDocument2*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }

  // Each call makes a new script object, but ids obtained from one work on another, since the
  // function table is in the shared state and not in the object.
  HRESULT STDMETHODCALLTYPE get_Script(IDispatch** script) override {
    if (!script) return E_POINTER;
    *script = new ScriptObject();
    return S_OK;
  }

 private:
  ~ScriptDocument() = default;
};

// Joins the record the test reads (Browser) with the interfaces the host calls, all under one
// reference count. Close lets go of the host's objects but keeps the recorded data, so the test
// can go on reading it for as long as its own reference lasts.
class ScriptedBrowser final : public Browser,
                              public BrowserControl,
                              public platform::NamelessDispatch<IWebBrowser2>,
                              public IConnectionPointContainer,
                              public IConnectionPoint,
                              public IOleInPlaceActiveObject {
 public:
  ScriptedBrowser(HWND host, const RECT& rect, const std::wstring& url, IDispatch* external) {
    m_host = host;
    m_bounds = rect;
    m_url = url;
    SetExternal(external);
  }

  // ---- IUnknown (one for every interface) ----
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    // Each interface is a separate base with its own address, hence a cast for each. IUnknown is
    // answered with the IWebBrowser2 pointer, the same one GetUnknown gives, so that comparing
    // identities works.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IWebBrowser2)
      *object = static_cast<IWebBrowser2*>(this);
    else if (riid == IID_IConnectionPointContainer)
      *object = static_cast<IConnectionPointContainer*>(this);
    else if (riid == IID_IOleInPlaceActiveObject)
      *object = static_cast<IOleInPlaceActiveObject*>(this);
    else
      *object = nullptr;
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because the member no longer exists after the delete.
    const ULONG refs = --m_refs;
    if (refs == 0) delete this;
    return refs;
  }

  // ---- BrowserControl ----
  IUnknown* GetUnknown() override { return static_cast<IWebBrowser2*>(this); }
  void SetExternal(IDispatch* external) override {
    // The new object is referenced before the old one is released: setting the same object again
    // could otherwise destroy it in between.
    if (external) external->AddRef();
    if (m_external) m_external->Release();
    m_external = external;
  }
  void SetBounds(const RECT& clientRect) override { m_bounds = clientRect; }
  void Focus() override { ++m_focusCount; }
  void Close() override {
    if (m_closed) return;
    // Set before anything is released, so that a Close called back from one of the releases
    // returns at once instead of releasing twice.
    m_closed = true;
    SetExternal(nullptr);
    // Drops the references taken in Advise, skipping the slots Unadvise has emptied. m_eventSinks
    // is not cleared: it holds bare addresses without references, good for counting and comparing
    // but not for calling.
    for (IUnknown* sink : m_heldSinks)
      if (sink) sink->Release();
    m_heldSinks.clear();
  }

  // ---- IWebBrowser2 ----
  HRESULT STDMETHODCALLTYPE get_Document(IDispatch** document) override {
    if (!document) return E_POINTER;
    *document = nullptr;
    if (m_closed) return E_FAIL;
    *document = new ScriptDocument();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_LocationURL(BSTR* url) override {
    if (!url) return E_POINTER;
    *url = SysAllocString(m_url.c_str());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_RegisterAsDropTarget(VARIANT_BOOL* value) override {
    // Until the host has put a value, the answer is VARIANT_TRUE; afterwards it is the last value
    // put.
    if (!value) return E_POINTER;
    *value = m_dropTargetPuts.empty() ? VARIANT_TRUE : m_dropTargetPuts.back();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_RegisterAsDropTarget(VARIANT_BOOL value) override {
    m_dropTargetPuts.push_back(value);
    return S_OK;
  }

  // ---- IConnectionPointContainer / IConnectionPoint: DWebBrowserEvents2 ----
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** point) override {
    if (!point) return E_POINTER;
    *point = nullptr;
    if (riid != DIID_DWebBrowserEvents2) return CONNECT_E_NOCONNECTION;
    *point = static_cast<IConnectionPoint*>(this);
    // The browser is its own connection point, so the pointer handed out counts as a reference to
    // the browser and delays its deletion until released.
    AddRef();
    return S_OK;
  }
  // The cookie is the size of the list after the sink is added, so the first sink gets 1 and 0 is
  // never given out.
  HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override {
    if (!sink || !cookie) return E_POINTER;
    sink->AddRef();
    m_heldSinks.push_back(sink);
    m_eventSinks.push_back(sink);
    *cookie = static_cast<DWORD>(m_heldSinks.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override {
    // Refuses a cookie never given out as well as one already used, so a sink is released once
    // only.
    if (cookie == 0 || cookie > m_heldSinks.size() || !m_heldSinks[cookie - 1])
      return CONNECT_E_NOCONNECTION;
    m_heldSinks[cookie - 1]->Release();
    // The slot is emptied, not erased, because cookies are positions. With sinks 1 and 2 advised,
    // removing 1 must leave 2 pointing at the second slot.
    m_heldSinks[cookie - 1] = nullptr;
    return S_OK;
  }

  // ---- IOleInPlaceActiveObject ----
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG msg) override {
    // The message is copied, since the pointer belongs to the caller and the test reads the list
    // later.
    if (msg) m_accelerators.push_back(*msg);
    return S_FALSE;  // no key is an accelerator of this page
  }

  bool IsClosed() const { return m_closed; }

 private:
  // Private, so deletion goes through Release. Close here covers a browser whose last reference
  // goes without the host having closed it.
  ~ScriptedBrowser() { Close(); }

  // Starts at 1 for whoever receives the browser from CreateBrowser; the factory adds a second
  // reference for the test.
  ULONG m_refs = 1;
  std::vector<IUnknown*> m_heldSinks;  // null where unadvised
};

// Holds one reference for each entry, given back by ForgetBrowsers. The pointers from Browsers and
// LastBrowser rely on it and are not counted themselves.
std::vector<ScriptedBrowser*>& KeptBrowsers() {
  static std::vector<ScriptedBrowser*> browsers;
  return browsers;
}

class HeadlessBrowserFactory final : public BrowserControlFactory {
 public:
  BrowserControl* CreateBrowser(HWND host, const RECT& clientRect, const std::wstring& url,
                                IDispatch* external) override {
    if (TheState().browserCreationFails) return nullptr;
    auto* browser = new ScriptedBrowser(host, clientRect, url, external);
    browser->AddRef();  // the test's reference, until Reset
    KeptBrowsers().push_back(browser);
    return browser;
  }
};

// Undefined matches no branch and keeps the VT_EMPTY set by VariantInit. A text allocates a BSTR,
// so the caller must pass the result to VariantClear.
VARIANT ToVariant(const ScriptValue& value) {
  VARIANT v;
  VariantInit(&v);
  if (std::holds_alternative<Null>(value)) {
    v.vt = VT_NULL;
  } else if (const int* i = std::get_if<int>(&value)) {
    v.vt = VT_I4;
    v.lVal = *i;
  } else if (const double* d = std::get_if<double>(&value)) {
    v.vt = VT_R8;
    v.dblVal = *d;
  } else if (const bool* b = std::get_if<bool>(&value)) {
    v.vt = VT_BOOL;
    // VARIANT_TRUE is -1, with all bits set, so the C++ value 1 cannot simply be assigned.
    v.boolVal = *b ? VARIANT_TRUE : VARIANT_FALSE;
  } else if (const std::wstring* s = std::get_if<std::wstring>(&value)) {
    v.vt = VT_BSTR;
    // The length is passed explicitly so that a text with a null character inside arrives whole.
    v.bstrVal = SysAllocStringLen(s->data(), static_cast<UINT>(s->size()));
  }
  return v;
}

}  // namespace

namespace detail {

void ForgetBrowsers() {
  // Gives up the test's reference only; a browser the host still holds lives on until the host
  // releases it.
  for (ScriptedBrowser* browser : KeptBrowsers()) browser->Release();
  KeptBrowsers().clear();
}

}  // namespace detail

HRESULT Browser::CallExternalVariants(const std::wstring& name, std::vector<VARIANT> args,
                                      VARIANT* result) {
  if (!m_external || m_closed) return E_FAIL;
  IDispatch* external = m_external;
  external->AddRef();  // a call may close the control
  // GetIDsOfNames takes pointers to writable characters, which the const name cannot supply.
  std::wstring nameCopy = name;
  LPOLESTR names[1] = {nameCopy.data()};
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = external->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  // When the name is unknown, Invoke is skipped and the lookup's status is what the test gets.
  if (SUCCEEDED(hr)) {
    // For a call f(1, 2) the array holds 2, then 1. The variants are copied bitwise, so texts
    // still belong to the caller and must not be cleared here.
    std::vector<VARIANT> lastFirst(args.rbegin(), args.rend());
    DISPPARAMS params = {lastFirst.empty() ? nullptr : lastFirst.data(), nullptr,
                         static_cast<UINT>(lastFirst.size()), 0};
    hr = external->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result,
                          nullptr, nullptr);
  }
  external->Release();
  return hr;
}

HRESULT Browser::CallExternal(const std::wstring& name, const std::vector<ScriptValue>& args,
                              VARIANT* result) {
  std::vector<VARIANT> variants;
  for (const ScriptValue& value : args) variants.push_back(ToVariant(value));
  HRESULT hr = CallExternalVariants(name, variants, result);
  // Cleared whether or not the call succeeded. The texts are freed at this point, so an external
  // object that wants to keep one must have copied it during the call.
  for (VARIANT& v : variants) VariantClear(&v);
  return hr;
}

void DefinePageFunction(const std::wstring& name, PageFunction function) {
  // Redefining a name replaces the function in its place and new names go at the end, so ids the
  // host has already looked up stay valid until Reset.
  for (auto& entry : TheState().pageFunctions) {
    if (entry.first == name) {
      entry.second = std::move(function);
      return;
    }
  }
  TheState().pageFunctions.emplace_back(name, std::move(function));
}

std::vector<Browser*> Browsers() {
  // A new list of base pointers, so the caller can walk it while further browsers are created.
  return std::vector<Browser*>(KeptBrowsers().begin(), KeptBrowsers().end());
}

Browser* LastBrowser() { return KeptBrowsers().empty() ? nullptr : KeptBrowsers().back(); }

void SetBrowserCreationFails(bool fails) { TheState().browserCreationFails = fails; }

}  // namespace platform::headless

platform::BrowserControlFactory& platform::BrowserFactory() {
  static headless::HeadlessBrowserFactory factory;
  return factory;
}
