/*
 * Builds the document object that leads a caller to the page's global functions. The document
 * hands out one script object; GetIDsOfNames there asks the engine for a function and gives it a
 * number, and Invoke turns the number back into the name for the engine to call. The engine is
 * fetched anew for each call, so both fail with E_FAIL once the control is closed.
 */
#include "page_document.h"

#include <string>
#include <utility>
#include <vector>

#include "com_object.h"

namespace platform {
namespace {

// The page's global script object. A name is known while the page has a
// global function of that name; its identifier stays the same for the life
// of this object.
class PageScript final : public ComObject<IDispatch> {
 public:
  PageScript(IUnknown* control, std::function<BrowserEngine*()> engine)
      : m_control(control), m_engine(std::move(engine)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch) return HandOut(this, object);
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }

  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    if (!names || !ids || count == 0) return E_INVALIDARG;
    // Every slot gets a value before the first early return, so a caller never reads an unset
    // identifier.
    for (UINT k = 0; k < count; ++k) ids[k] = DISPID_UNKNOWN;
    if (!names[0]) return DISP_E_UNKNOWNNAME;
    BrowserEngine* engine = m_engine();
    if (!engine) return E_FAIL;
    const std::wstring name = names[0];
    const HRESULT found = engine->FindPageFunction(name);
    // A success code other than S_OK also means not found, and must not reach the caller as
    // success.
    if (found != S_OK) return FAILED(found) ? found : DISP_E_UNKNOWNNAME;
    ids[0] = IdFor(name);
    // With count 2, ids[0] holds the function's identifier and ids[1] stays DISPID_UNKNOWN, though
    // the call reports failure.
    return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;  // parameter names are not known
  }

  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO*, UINT*) override {
    // Identifiers are positions in m_names plus one: with two names known, 1 and 2 pass and read
    // entries 0 and 1, while 0 and 3 are refused.
    if (id < 1 || static_cast<size_t>(id) > m_names.size()) return DISP_E_MEMBERNOTFOUND;
    BrowserEngine* engine = m_engine();
    if (!engine) return E_FAIL;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    return engine->CallPageFunction(m_names[static_cast<size_t>(id) - 1], params ? params : &none,
                                    result);
  }

 private:
  ~PageScript() override = default;

  // Names are only appended, never removed or reordered; otherwise an identifier a caller has kept
  // would call another function.
  DISPID IdFor(const std::wstring& name) {
    for (size_t k = 0; k < m_names.size(); ++k)
      if (m_names[k] == name) return static_cast<DISPID>(k + 1);
    m_names.push_back(name);
    return static_cast<DISPID>(m_names.size());
  }

  // This reference keeps the control alive for m_engine, whose callback may hold only a plain
  // pointer to it.
  ATL::CComPtr<IUnknown> m_control;
  std::function<BrowserEngine*()> m_engine;
  std::vector<std::wstring> m_names;
};

class PageDocument final : public ComObject<NamelessDispatch<IHTMLDocument2>> {
 public:
  explicit PageDocument(ATL::CComPtr<IDispatch> script) : m_script(std::move(script)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IHTMLDocument2)
      return HandOut(static_cast<IHTMLDocument2*>(this), object);
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE get_Script(IDispatch** script) override { return m_script.CopyTo(script); }

 private:
  ~PageDocument() override = default;

  ATL::CComPtr<IDispatch> m_script;
};

}  // namespace

ATL::CComPtr<IHTMLDocument2> NewPageDocument(IUnknown* control, std::function<BrowserEngine*()> engine) {
  ATL::CComPtr<IDispatch> script;
  // Attach takes over the reference the object is born with; a plain assignment would add a second
  // one that nobody releases.
  script.Attach(new PageScript(control, std::move(engine)));
  ATL::CComPtr<IHTMLDocument2> document;
  document.Attach(new PageDocument(std::move(script)));
  return document;
}

}  // namespace platform
