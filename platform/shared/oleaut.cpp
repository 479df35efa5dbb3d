// BSTR, VARIANT and the thread's OLE initialisation count.
#include <ole2.h>

#include <cstdint>
#include <cstdlib>
#include <cwchar>

#include "window_core.h"

namespace {

// A BSTR points just behind a 32-bit byte count (as on Windows) and ends in
// a NUL unit that the count leaves out. The prefix keeps the text aligned
// for wchar_t.
using LengthPrefix = uint32_t;
// The allocator's block suits any ordinary type, so the text, which starts one prefix further on,
// is aligned only if the prefix size is a multiple of OLECHAR's alignment.
static_assert(sizeof(LengthPrefix) % alignof(OLECHAR) == 0, "BSTR text must stay aligned");

// Steps back from the text to the start of the allocated block. Callers rule out null first.
LengthPrefix* PrefixOf(BSTR text) { return reinterpret_cast<LengthPrefix*>(text) - 1; }

thread_local int t_oleInitCount = 0;

}  // namespace

extern "C" {

BSTR WINAPI SysAllocStringLen(const OLECHAR* text, UINT length) {
  // The byte count must fit the 32-bit prefix.
  if (length > (UINT32_MAX - sizeof(LengthPrefix)) / sizeof(OLECHAR) - 1) return nullptr;
  // With a 2-byte OLECHAR, a length of 3 takes 4 + (3 + 1) * 2 = 12 bytes, and the prefix holds 6.
  const size_t bytes = sizeof(LengthPrefix) + (static_cast<size_t>(length) + 1) * sizeof(OLECHAR);
  auto* block = static_cast<LengthPrefix*>(std::calloc(1, bytes));
  if (!block) return nullptr;
  *block = static_cast<LengthPrefix>(length * sizeof(OLECHAR));
  BSTR result = reinterpret_cast<BSTR>(block + 1);
  // Copies exactly `length` units, so embedded NULs survive. With null text the calloc zeros
  // remain as content.
  if (text) std::wmemcpy(result, text, length);
  result[length] = 0;
  return result;
}

BSTR WINAPI SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(std::wcslen(text)));
}

void WINAPI SysFreeString(BSTR text) {
  if (text) std::free(PrefixOf(text));
}

UINT WINAPI SysStringLen(BSTR text) { return text ? *PrefixOf(text) / sizeof(OLECHAR) : 0; }

void WINAPI VariantInit(VARIANTARG* v) {
  if (!v) return;
  v->vt = VT_EMPTY;
  v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
  v->llVal = 0;
}

HRESULT WINAPI VariantClear(VARIANTARG* v) {
  if (!v) return E_INVALIDARG;
  if ((v->vt & VT_ARRAY) != 0) return DISP_E_BADVARTYPE;  // no SAFEARRAY support
  // A VT_BYREF variant only points at someone else's value, so nothing is freed or released for
  // it.
  if ((v->vt & VT_BYREF) == 0) {
    switch (v->vt) {
      case VT_BSTR:
        SysFreeString(v->bstrVal);
        break;
      case VT_DISPATCH:
      case VT_UNKNOWN:
        if (v->punkVal) v->punkVal->Release();
        break;
      default:
        break;
    }
  }
  VariantInit(v);
  return S_OK;
}

HRESULT WINAPI VariantCopy(VARIANTARG* dest, const VARIANTARG* src) {
  if (!dest || !src) return E_INVALIDARG;
  // Clearing the destination below would otherwise free the very value about to be copied.
  if (dest == src) return S_OK;
  if ((src->vt & VT_ARRAY) != 0) return DISP_E_BADVARTYPE;
  HRESULT hr = VariantClear(dest);
  if (FAILED(hr)) return hr;
  VARIANT copy = *src;
  if ((src->vt & VT_BYREF) == 0) {
    if (src->vt == VT_BSTR && src->bstrVal) {
      copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
      // The destination has already been cleared, so on this path it stays VT_EMPTY and its old
      // value is gone.
      if (!copy.bstrVal) return E_OUTOFMEMORY;
    } else if ((src->vt == VT_DISPATCH || src->vt == VT_UNKNOWN) && src->punkVal) {
      src->punkVal->AddRef();
    }
  }
  *dest = copy;
  return S_OK;
}

// The first call on a thread gives S_OK and nested ones S_FALSE; both raise the count.
HRESULT WINAPI OleInitialize(LPVOID) { return t_oleInitCount++ == 0 ? S_OK : S_FALSE; }

void WINAPI OleUninitialize() {
  if (t_oleInitCount > 0) --t_oleInitCount;
}

}  // extern "C"

int platform::OleInitializeCount() { return t_oleInitCount; }
