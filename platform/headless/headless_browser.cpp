// The scripted engine of the headless backend, under the control's common
// COM face: every call is recorded for the test, and the page's functions
// are the ones the test defines.
#include <atlbase.h>

#include <utility>

#include "browser_engine.h"
#include "headless.h"
#include "headless_state.h"

namespace platform::headless {

namespace {

using detail::TheState;

// The search is linear and the name must match exactly, letter case included. The pointer leads
// into the vector itself, so it is good only until the next new function is defined.
const PageFunction* FindFunction(const std::wstring& name) {
  for (const auto& entry : TheState().pageFunctions)
    if (entry.first == name) return &entry.second;
  return nullptr;
}

// One object with two faces: the control drives it through BrowserEngine, and the test reads
// through Browser what those calls left in the shared members.
class ScriptedEngine final : public Browser, public BrowserEngine {
 public:
  ScriptedEngine(HWND host, const RECT& rect, BrowserSite& site) {
    m_host = host;
    m_bounds = rect;
    m_site = &site;
  }

  void Load(const std::wstring& url) override { m_url = url; }
  void SetExternal(IDispatch* external) override { m_external = external; }
  void SetBounds(const RECT& clientRect) override { m_bounds = clientRect; }
  void Focus() override { ++m_focusCount; }
  // Puts are appended rather than overwritten, so a test can see their order and repeats.
  void SetDropTarget(bool on) override { m_dropTargetPuts.push_back(on ? VARIANT_TRUE : VARIANT_FALSE); }
  std::wstring LocationUrl() override { return m_url; }
  HRESULT FindPageFunction(const std::wstring& name) override {
    return FindFunction(name) ? S_OK : DISP_E_UNKNOWNNAME;
  }
  HRESULT CallPageFunction(const std::wstring& name, DISPPARAMS* params, VARIANT* result) override {
    const PageFunction* found = FindFunction(name);
    if (!found) return DISP_E_EXCEPTION;  // as a script engine throws for a missing function
    PageFunction function = *found;  // the page may define more meanwhile
    // A function defined as empty still counts as found: it gives S_OK and leaves the result
    // untouched, where calling it would throw bad_function_call.
    return function ? function(params, result) : S_OK;
  }
  bool TranslateAccelerator(const MSG& msg) override {
    m_accelerators.push_back(msg);
    return false;  // no key is an accelerator of this page
  }
  void Close() override {
    // The flag is set before the release, which may run foreign code. It also outlasts a later
    // SetExternal, so CallExternalVariants keeps answering E_FAIL after closing.
    m_closed = true;
    m_external.Release();
  }
};

// Each created browser, with the control it is the engine of: kept alive for
// the test until Reset.
struct KeptBrowser {
  ATL::CComPtr<IUnknown> control;
  // Not owned: the unique_ptr that CreateEngine hands out owns the engine.
  ScriptedEngine* engine;
};

std::vector<KeptBrowser>& KeptBrowsers() {
  static std::vector<KeptBrowser> browsers;
  return browsers;
}

class ScriptedEngineFactory final : public BrowserEngineFactory {
 public:
  std::unique_ptr<BrowserEngine> CreateEngine(HWND host, const RECT& clientRect,
                                              BrowserSite& site) override {
    // Failing before anything is recorded keeps Browsers() free of an entry without an engine.
    if (TheState().browserCreationFails) return nullptr;
    auto engine = std::make_unique<ScriptedEngine>(host, clientRect, site);
    KeptBrowsers().push_back({ATL::CComPtr<IUnknown>(site.ControlUnknown()), engine.get()});
    return engine;
  }
};

// The caller must VariantClear the result, as a string becomes a newly allocated BSTR. A value
// that matches no branch stays VT_EMPTY.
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
    v.boolVal = *b ? VARIANT_TRUE : VARIANT_FALSE;
  } else if (const std::wstring* s = std::get_if<std::wstring>(&value)) {
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(s->data(), static_cast<UINT>(s->size()));
  }
  return v;
}

}  // namespace

namespace detail {

void ForgetBrowsers() {
  // A control's release may reach the list: it is emptied first.
  auto browsers = std::move(KeptBrowsers());
  // A moved-from vector has unspecified contents, hence the clear. The references themselves drop
  // when the local list ends, after this line.
  KeptBrowsers().clear();
}

}  // namespace detail

// The argument vector is a shallow copy, so strings in it still belong to the caller, who clears
// them after the call. A failed name lookup is returned as it is, without an Invoke.
HRESULT Browser::CallExternalVariants(const std::wstring& name, std::vector<VARIANT> args,
                                      VARIANT* result) {
  if (!m_external || m_closed) return E_FAIL;
  ATL::CComPtr<IDispatch> external = m_external;  // a call may close the control
  std::wstring nameCopy = name;
  LPOLESTR names[1] = {nameCopy.data()};
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = external->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (SUCCEEDED(hr)) {
    // DISPPARAMS holds arguments last first: a call f(1, 2, 3) is passed as {3, 2, 1}.
    std::vector<VARIANT> lastFirst(args.rbegin(), args.rend());
    DISPPARAMS params = {lastFirst.empty() ? nullptr : lastFirst.data(), nullptr,
                         static_cast<UINT>(lastFirst.size()), 0};
    hr = external->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result,
                          nullptr, nullptr);
  }
  return hr;
}

HRESULT Browser::CallExternal(const std::wstring& name, const std::vector<ScriptValue>& args,
                              VARIANT* result) {
  std::vector<VARIANT> variants;
  for (const ScriptValue& value : args) variants.push_back(ToVariant(value));
  HRESULT hr = CallExternalVariants(name, variants, result);
  // Cleared here once, after the call: the copies passed on share these BSTRs.
  for (VARIANT& v : variants) VariantClear(&v);
  return hr;
}

void DefinePageFunction(const std::wstring& name, PageFunction function) {
  for (auto& entry : TheState().pageFunctions) {
    if (entry.first == name) {
      // Replacing in place keeps the index, and with it the dispatch identifier: the third name
      // defined stays 3 when it is defined again.
      entry.second = std::move(function);
      return;
    }
  }
  TheState().pageFunctions.emplace_back(name, std::move(function));
}

std::vector<IUnknown*> Browser::EventSinks() const {
  const std::vector<IDispatch*> sinks = m_site->EventSinks();
  return std::vector<IUnknown*>(sinks.begin(), sinks.end());
}

void Browser::RaiseEvent(DISPID id, DISPPARAMS* params) { m_site->RaiseEvent(id, params); }

std::vector<Browser*> Browsers() {
  std::vector<Browser*> browsers;
  for (const KeptBrowser& kept : KeptBrowsers()) browsers.push_back(kept.engine);
  return browsers;
}

// Entries are appended on creation, so the back is the newest; null when none is kept.
Browser* LastBrowser() { return KeptBrowsers().empty() ? nullptr : KeptBrowsers().back().engine; }

void SetBrowserCreationFails(bool fails) { TheState().browserCreationFails = fails; }

}  // namespace platform::headless

platform::BrowserEngineFactory& platform::BrowserEngines() {
  static headless::ScriptedEngineFactory factory;
  return factory;
}
