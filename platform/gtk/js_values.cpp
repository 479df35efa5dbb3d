/*
 * Converts values between JavaScriptCore and COM VARIANTs in both directions, and writes call
 * arguments out as JavaScript source. VariantFromJs and JsFromVariant work on live JSCValue
 * objects, while ScriptArgumentsSource builds plain text through AppendArgument, which passes
 * numbers to AppendNumber and texts to AppendJsonString. The switches in AppendArgument and
 * JsFromVariant list the same variant types, so a type added to one belongs in the other too. No
 * state is kept between calls.
 */
#include "js_values.h"

#include <cmath>
#include <cstdio>

#include "gobject_ptr.h"
#include "text.h"

namespace platform::gtk {
namespace {

std::wstring JsString(JSCValue* value) {
  GCharPtr text(jsc_value_to_string(value));
  return Utf8ToWide(text ? text.get() : "");
}

// Works on the UTF-8 bytes: those from 0x80 up are copied as they are, so multi-byte characters
// stay whole. The loop variable must be unsigned, since a signed 0xC3 would be negative and pass
// the test for control characters.
void AppendJsonString(std::string& out, const std::string& utf8) {
  out += '"';
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

// The text is evaluated as JavaScript, not parsed as JSON, so NaN and the infinities can be
// written by name.
void AppendNumber(std::string& out, double d) {
  if (std::isnan(d)) {
    out += "NaN";
  } else if (std::isinf(d)) {
    out += d > 0 ? "Infinity" : "-Infinity";
  } else {
    char text[40];
    // Seventeen significant digits tell any two doubles apart, so no precision is lost; a whole
    // number such as 5 comes out as just 5.
    std::snprintf(text, sizeof text, "%.17g", d);
    out += text;
  }
}

void AppendArgument(std::string& out, const VARIANT& v) {
  switch (v.vt) {
    case VT_NULL: out += "null"; return;
    case VT_BOOL: out += v.boolVal ? "true" : "false"; return;
    case VT_I1: AppendNumber(out, v.cVal); return;
    case VT_UI1: AppendNumber(out, v.bVal); return;
    case VT_I2: AppendNumber(out, v.iVal); return;
    case VT_UI2: AppendNumber(out, v.uiVal); return;
    case VT_I4: AppendNumber(out, v.lVal); return;
    case VT_UI4: AppendNumber(out, v.ulVal); return;
    case VT_INT: AppendNumber(out, v.intVal); return;
    case VT_UINT: AppendNumber(out, v.uintVal); return;
    // Script numbers are doubles, so a 64-bit integer beyond 2^53 is rounded: 9007199254740993 is
    // written as 9007199254740992.
    case VT_I8: AppendNumber(out, static_cast<double>(v.llVal)); return;
    case VT_UI8: AppendNumber(out, static_cast<double>(v.ullVal)); return;
    case VT_R4: AppendNumber(out, v.fltVal); return;
    case VT_R8: AppendNumber(out, v.dblVal); return;
    case VT_BSTR:
      // The length comes from the BSTR itself, so a null character inside the text does not cut it
      // short. A null BSTR counts as the empty text.
      AppendJsonString(out, WideToUtf8(v.bstrVal ? std::wstring_view(v.bstrVal, SysStringLen(v.bstrVal))
                                                 : std::wstring_view()));
      return;
    default: out += "undefined"; return;
  }
}

}  // namespace

void VariantFromJs(JSCValue* value, VARIANT* out) {
  // VariantInit only sets the tag to VT_EMPTY and frees nothing, so a string still held by `out`
  // would leak. That tag is also the final result for a value no branch below takes.
  VariantInit(out);
  if (!value || jsc_value_is_undefined(value)) return;
  if (jsc_value_is_null(value)) {
    out->vt = VT_NULL;
  } else if (jsc_value_is_boolean(value)) {
    out->vt = VT_BOOL;
    out->boolVal = jsc_value_to_boolean(value) ? VARIANT_TRUE : VARIANT_FALSE;
  } else if (jsc_value_is_number(value)) {
    const double d = jsc_value_to_double(value);
    // The range is tested before the cast, which would be undefined for a larger value. 3.0
    // becomes VT_I4, while 0.5 and 2147483648 stay VT_R8. NaN fails the first comparison and the
    // infinities fail the range.
    if (std::trunc(d) == d && d >= -2147483648.0 && d <= 2147483647.0) {
      out->vt = VT_I4;
      out->lVal = static_cast<LONG>(d);
    } else {
      out->vt = VT_R8;
      out->dblVal = d;
    }
  } else if (jsc_value_is_string(value)) {
    const std::wstring text = JsString(value);
    out->vt = VT_BSTR;
    // The BSTR is a copy that belongs to the VARIANT from here on; VariantClear frees it.
    out->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  }
}

JSCValue* JsFromVariant(JSCContext* context, const VARIANT& value) {
  switch (value.vt) {
    case VT_NULL: return jsc_value_new_null(context);
    // Any nonzero boolVal counts as true, not just VARIANT_TRUE (-1).
    case VT_BOOL: return jsc_value_new_boolean(context, value.boolVal != VARIANT_FALSE);
    case VT_I1: return jsc_value_new_number(context, value.cVal);
    case VT_UI1: return jsc_value_new_number(context, value.bVal);
    case VT_I2: return jsc_value_new_number(context, value.iVal);
    case VT_UI2: return jsc_value_new_number(context, value.uiVal);
    case VT_I4: return jsc_value_new_number(context, value.lVal);
    case VT_UI4: return jsc_value_new_number(context, value.ulVal);
    case VT_INT: return jsc_value_new_number(context, value.intVal);
    case VT_UINT: return jsc_value_new_number(context, value.uintVal);
    case VT_I8: return jsc_value_new_number(context, static_cast<double>(value.llVal));
    case VT_UI8: return jsc_value_new_number(context, static_cast<double>(value.ullVal));
    case VT_R4: return jsc_value_new_number(context, value.fltVal);
    case VT_R8: return jsc_value_new_number(context, value.dblVal);
    case VT_BSTR: {
      const std::string text = WideToUtf8(
          value.bstrVal ? std::wstring_view(value.bstrVal, SysStringLen(value.bstrVal)) : std::wstring_view());
      // GBytes carries the length along, so the text needs no terminator. g_bytes_new copies the
      // data, and the reference made here is dropped once the script value exists.
      GBytes* bytes = g_bytes_new(text.data(), text.size());
      JSCValue* result = jsc_value_new_string_from_bytes(context, bytes);
      g_bytes_unref(bytes);
      return result;
    }
    default: return jsc_value_new_undefined(context);
  }
}

std::string ScriptArgumentsSource(const DISPPARAMS* params) {
  std::string out = "[";
  const UINT n = params ? params->cArgs : 0;
  for (UINT k = 0; k < n; ++k) {
    if (k) out += ',';
    // With three arguments, k = 0 reads rgvarg[2], the first one in script order. Null `params`
    // leaves n at 0 and the result is [].
    AppendArgument(out, params->rgvarg[n - 1 - k]);
  }
  out += ']';
  return out;
}

}  // namespace platform::gtk
