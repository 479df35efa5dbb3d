#include "page_script.h"

#include <string>
#include <vector>

#include "js_values.h"
#include "script_runner.h"
#include "text.h"
#include "com_object.h"

namespace platform::gtk {
namespace {

// The page's functions run in the page's own world, as its scripts do.
constexpr char kHasFunction[] = "return typeof window[name] === 'function';";

class PageScript final : public platform::ComObject<IDispatch> {
 public:
  explicit PageScript(std::function<WebKitWebView*()> view) : m_view(std::move(view)) {}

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
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }

  // A name is known when the page has a global function of that name now.
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    if (!names || !ids || count == 0) return E_INVALIDARG;
    for (UINT k = 0; k < count; ++k) ids[k] = DISPID_UNKNOWN;
    if (!names[0]) return DISP_E_UNKNOWNNAME;
    WebKitWebView* view = m_view();
    if (!view) return E_FAIL;
    const std::string name = WideToUtf8(names[0]);
    const ScriptOutcome outcome = CallPageFunctionSync(view, kHasFunction, NameArgument(name));
    if (!outcome.ok) return outcome.timedOut ? E_ABORT : E_FAIL;
    if (!jsc_value_to_boolean(outcome.value.get())) return DISP_E_UNKNOWNNAME;
    ids[0] = IdFor(name);
    return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;  // parameter names are not known
  }

  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO*, UINT*) override {
    if (id < 1 || static_cast<size_t>(id) > m_names.size()) return DISP_E_MEMBERNOTFOUND;
    WebKitWebView* view = m_view();
    if (!view) return E_FAIL;
    // The function runs to its end; a Promise it returns is not waited for
    // (the host gets no value), as a script engine would hand it back at once.
    // A text comes back as a JSON literal, which keeps every unit.
    const std::string body =
        "const f = window[name];\n"
        "if (typeof f !== 'function') throw new TypeError(name + ' is not a function');\n"
        "const r = f.apply(window, " + ScriptArgumentsSource(params) + ");\n"
        "if (typeof r === 'string') return JSON.stringify(r);\n"
        "return (r !== null && typeof r === 'object' && typeof r.then === 'function') ? undefined : r;";
    const ScriptOutcome outcome =
        CallPageFunctionSync(view, body.c_str(), NameArgument(m_names[static_cast<size_t>(id) - 1]));
    if (!outcome.ok) return outcome.timedOut ? E_ABORT : DISP_E_EXCEPTION;
    if (result) {
      VariantClear(result);
      VariantFromJs(outcome.value.get(), result);
    }
    return S_OK;
  }

 private:
  ~PageScript() = default;

  static GVariant* NameArgument(const std::string& name) {
    GVariantDict dict;
    g_variant_dict_init(&dict, nullptr);
    g_variant_dict_insert(&dict, "name", "s", name.c_str());
    return g_variant_dict_end(&dict);
  }

  DISPID IdFor(const std::string& name) {
    for (size_t k = 0; k < m_names.size(); ++k)
      if (m_names[k] == name) return static_cast<DISPID>(k + 1);
    m_names.push_back(name);
    return static_cast<DISPID>(m_names.size());
  }

  std::function<WebKitWebView*()> m_view;
  std::vector<std::string> m_names;
};

}  // namespace

IDispatch* NewPageScript(std::function<WebKitWebView*()> view) {
  return new PageScript(std::move(view));
}

}  // namespace platform::gtk
