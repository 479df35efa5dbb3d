#include "page_script.h"

#include <string>

#include "js_values.h"
#include "script_runner.h"
#include "text.h"

namespace platform::gtk {
namespace {

// The page's functions run in the page's own world, as its scripts do.
constexpr char kHasFunction[] = "return typeof window[name] === 'function';";

GVariant* NameArgument(const std::string& name) {
  GVariantDict dict;
  g_variant_dict_init(&dict, nullptr);
  g_variant_dict_insert(&dict, "name", "s", name.c_str());
  return g_variant_dict_end(&dict);
}

}  // namespace

HRESULT FindPageFunction(WebKitWebView* view, const std::wstring& wideName) {
  const std::string name = WideToUtf8(wideName);
  const ScriptOutcome outcome = CallPageFunctionSync(view, kHasFunction, NameArgument(name));
  if (!outcome.ok) return outcome.timedOut ? E_ABORT : E_FAIL;
  return jsc_value_to_boolean(outcome.value.get()) ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT CallPageFunction(WebKitWebView* view, const std::wstring& name, DISPPARAMS* params,
                         VARIANT* result) {
  // The function runs to its end; a Promise it returns is not waited for
  // (the host gets no value), as a script engine would hand it back at once.
  // A text comes back as a JSON literal, which keeps every unit.
  const std::string body =
      "const f = window[name];\n"
      "if (typeof f !== 'function') throw new TypeError(name + ' is not a function');\n"
      "const r = f.apply(window, " + ScriptArgumentsSource(params) + ");\n"
      "if (typeof r === 'string') return JSON.stringify(r);\n"
      "return (r !== null && typeof r === 'object' && typeof r.then === 'function') ? undefined : r;";
  const ScriptOutcome outcome = CallPageFunctionSync(view, body.c_str(), NameArgument(WideToUtf8(name)));
  if (!outcome.ok) return outcome.timedOut ? E_ABORT : DISP_E_EXCEPTION;
  if (result) {
    VariantClear(result);
    VariantFromJs(outcome.value.get(), result);
  }
  return S_OK;
}

}  // namespace platform::gtk
