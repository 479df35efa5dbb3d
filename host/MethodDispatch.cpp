// The method table, the dispatch part (the page's `external` object and the
// browser's event sink) and calls of page functions by name.
#include <mshtml.h>

#include <string>
#include <vector>

#include "HtmlControl.h"
#include "ScriptArguments.h"

namespace {

// The string form's argument array has a fixed size.
constexpr UINT kMaxStringArguments = 256;

// Units 0..255 keep their low byte, the first zero byte ends the text (so
// U+0100 ends it early and U+0141 gives 'A').
std::string NarrowLowBytes(const wchar_t* text) {
  std::string narrow;
  if (!text) return narrow;
  for (const wchar_t* p = text;; ++p) {
    const char byte = static_cast<char>(static_cast<unsigned>(*p) & 0xFF);
    if (byte == 0) break;
    narrow.push_back(byte);
  }
  return narrow;
}

// The handler's text through the ANSI code page; null gives a null string.
BSTR WidenAnsi(const char* text, bool* outOfMemory) {
  *outOfMemory = false;
  if (!text) return nullptr;
  const int units = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (units <= 0) return SysAllocString(L"");
  std::wstring wide(static_cast<size_t>(units), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), units);
  BSTR result = SysAllocStringLen(wide.data(), static_cast<UINT>(units - 1));
  *outOfMemory = result == nullptr;
  return result;
}

}  // namespace

void HtmlControl::RegisterMethod(const wchar_t* name, MethodHandler handler, bool isStringForm) {
  if (!name) return;
  const DISPID dispId = FirstMethodDispId + static_cast<DISPID>(m_methods.size());
  m_methods.emplace(name, MethodEntry{dispId, handler, isStringForm});
}

bool HtmlControl::FindMethodId(const wchar_t* name, DISPID* dispId) const {
  if (!name) return false;
  auto it = m_methods.find(name);
  if (it == m_methods.end()) return false;
  if (dispId) *dispId = it->second.dispId;
  return true;
}

HRESULT HtmlControl::InvokeMethod(DISPID dispId, DISPPARAMS* params, VARIANT* result) {
  // The table is keyed by name; it is small.
  for (const auto& [name, entry] : m_methods) {
    if (entry.dispId != dispId) continue;
    if (entry.isStringForm) return InvokeStringForm(entry, params, result);
    if (!entry.handler.raw) return E_NOTIMPL;  // registered with the other form
    (this->*entry.handler.raw)(params, result);
    return S_OK;
  }
  return E_NOTIMPL;
}

HRESULT HtmlControl::InvokeStringForm(const MethodEntry& entry, DISPPARAMS* params,
                                      VARIANT* result) {
  if (!entry.handler.string) return E_NOTIMPL;
  const UINT count = script_arguments::Count(params);
  if (count > kMaxStringArguments) return E_INVALIDARG;

  char* argv[kMaxStringArguments] = {};
  std::vector<std::string> narrowed(count);  // lives until the handler returns
  for (UINT k = 1; k <= count; ++k) {
    const wchar_t* text = nullptr;
    // A non-text argument is absent: the empty text.
    script_arguments::ReadText(script_arguments::At(params, k), &text);
    if (text && static_cast<unsigned>(text[0]) > 255) {
      // Passed on unconverted: the handler reads the argument's own units.
      argv[k - 1] = reinterpret_cast<char*>(const_cast<wchar_t*>(text));
    } else {
      narrowed[k - 1] = NarrowLowBytes(text);
      argv[k - 1] = narrowed[k - 1].data();
    }
  }
  const char* answer = (this->*entry.handler.string)(static_cast<int>(count), argv);
  if (result) {
    bool outOfMemory = false;
    BSTR text = WidenAnsi(answer, &outOfMemory);
    if (outOfMemory) return E_OUTOFMEMORY;
    VariantInit(result);
    result->vt = VT_BSTR;
    result->bstrVal = text;
  }
  return S_OK;
}

HRESULT HtmlControl::CallJScript(const wchar_t* name, DISPPARAMS* params, VARIANT* result) {
  ATL::CComPtr<IWebBrowser2> browser;
  HRESULT hr = m_browserHost.QueryControl(IID_IWebBrowser2, reinterpret_cast<void**>(&browser));
  if (FAILED(hr)) return hr;
  if (!browser) return E_FAIL;

  ATL::CComPtr<IDispatch> documentDispatch;
  hr = browser->get_Document(&documentDispatch);
  if (FAILED(hr)) return hr;
  if (!documentDispatch) return E_FAIL;

  ATL::CComPtr<IHTMLDocument2> document;
  hr = documentDispatch->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&document));
  if (FAILED(hr)) return hr;
  if (!document) return E_FAIL;

  ATL::CComPtr<IDispatch> script;
  hr = document->get_Script(&script);
  if (FAILED(hr)) return hr;
  if (!script) return E_FAIL;

  std::wstring nameCopy = name ? name : L"";
  LPOLESTR names[1] = {nameCopy.data()};
  DISPID dispId = DISPID_UNKNOWN;
  hr = script->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &dispId);
  if (FAILED(hr)) return hr;

  return script->Invoke(dispId, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD, params, result,
                        nullptr, nullptr);
}

// ---- The dispatch part. It counts no references: the window object
// outlives the browser control that holds it. ----

HRESULT STDMETHODCALLTYPE HtmlControl::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == DIID_DWebBrowserEvents2) {
    *object = static_cast<DWebBrowserEvents2*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE HtmlControl::AddRef() { return 1; }

ULONG STDMETHODCALLTYPE HtmlControl::Release() { return 1; }

HRESULT STDMETHODCALLTYPE HtmlControl::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE HtmlControl::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

// Only the first name is looked up; further names (parameter names) are
// left untouched.
HRESULT STDMETHODCALLTYPE HtmlControl::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                                     DISPID* dispIds) {
  if (!names || !dispIds || count == 0) return E_INVALIDARG;
  if (FindMethodId(names[0], &dispIds[0])) return S_OK;
  dispIds[0] = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

HRESULT STDMETHODCALLTYPE HtmlControl::Invoke(DISPID dispId, REFIID, LCID, WORD, DISPPARAMS* params,
                                              VARIANT* result, EXCEPINFO*, UINT*) {
  // Browser events and the standard identifiers are all below the first
  // method's; refusing them leaves every event to the control's default.
  if (dispId < FirstMethodDispId) return E_NOTIMPL;
  return InvokeMethod(dispId, params, result);
}

void HtmlControl::CallPageFunctionIgnoringResult(const wchar_t* name) {
  DISPPARAMS noArguments = {nullptr, nullptr, 0, 0};
  VARIANT result;
  VariantInit(&result);
  CallJScript(name, &noArguments, &result);
  VariantClear(&result);
}
