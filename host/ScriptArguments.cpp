/*
 * Stateless access to script arguments: Count bounds At, and both readers refuse the null At
 * gives, so the calls chain unchecked.
 */
#include "ScriptArguments.h"

namespace script_arguments {

UINT Count(const DISPPARAMS* params) { return params && params->rgvarg ? params->cArgs : 0; }

const VARIANT* At(const DISPPARAMS* params, UINT k) {
  const UINT n = Count(params);
  // Both are unsigned, so n - k would wrap for k above n.
  if (k < 1 || k > n) return nullptr;
  return &params->rgvarg[n - k];
}

bool ReadWholeNumber(const VARIANT* v, int* value) {
  if (!v) return false;
  switch (v->vt) {
    case VT_I4:
      *value = v->lVal;
      return true;
    case VT_INT:
      *value = v->intVal;
      return true;
    case VT_I2:
      *value = v->iVal;
      return true;
    case VT_I1:
      *value = v->cVal;
      return true;
    case VT_UI1:
      *value = v->bVal;
      return true;
    case VT_UI2:
      *value = v->uiVal;
      return true;
    // Values above INT_MAX turn negative: 4294967295 gives -1.
    case VT_UI4:
      *value = static_cast<int>(v->ulVal);
      return true;
    case VT_UINT:
      *value = static_cast<int>(v->uintVal);
      return true;
    default:
      // The caller's value stays untouched, so a preset default survives.
      return false;
  }
}

bool ReadText(const VARIANT* v, const wchar_t** text) {
  if (!v || v->vt != VT_BSTR) return false;
  *text = v->bstrVal;
  return true;
}

}  // namespace script_arguments
