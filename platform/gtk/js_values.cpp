#include "js_values.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

#include "glib_handles.h"
#include "text.h"

namespace platform::gtk {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A JSON string literal's UTF-16 units; none when `json` is not exactly one
// such literal.
std::optional<std::wstring> JsonLiteralUnits(std::string_view json) {
  if (json.size() < 2 || json.front() != '"' || json.back() != '"') return std::nullopt;
  const std::string_view body = json.substr(1, json.size() - 2);
  std::wstring units;
  size_t plain = 0;  // start of the run of characters not yet converted
  for (size_t k = 0; k < body.size();) {
    const char c = body[k];
    if (c == '"' || static_cast<unsigned char>(c) < 0x20) return std::nullopt;
    if (c != '\\') {
      ++k;
      continue;
    }
    units += Utf8ToWide(body.substr(plain, k - plain));
    if (k + 1 >= body.size()) return std::nullopt;
    const char e = body[k + 1];
    k += 2;
    switch (e) {
      case '"': units += L'"'; break;
      case '\\': units += L'\\'; break;
      case '/': units += L'/'; break;
      case 'b': units += L'\b'; break;
      case 'f': units += L'\f'; break;
      case 'n': units += L'\n'; break;
      case 'r': units += L'\r'; break;
      case 't': units += L'\t'; break;
      case 'u': {
        if (k + 4 > body.size()) return std::nullopt;
        unsigned unit = 0;
        for (size_t d = 0; d < 4; ++d) {
          const int digit = HexDigit(body[k + d]);
          if (digit < 0) return std::nullopt;
          unit = unit * 16 + static_cast<unsigned>(digit);
        }
        units += static_cast<wchar_t>(unit);
        k += 4;
        break;
      }
      default: return std::nullopt;
    }
    plain = k;
  }
  units += Utf8ToWide(body.substr(plain));
  return units;
}

// Every unit outside printable ASCII as an escape, so that unpaired
// surrogates reach the page as they are.
void AppendJsonString(std::string& out, std::wstring_view units) {
  out += '"';
  for (wchar_t unit : units) {
    const unsigned u = static_cast<unsigned>(unit) & 0xFFFF;
    if (u == '"') {
      out += "\\\"";
    } else if (u == '\\') {
      out += "\\\\";
    } else if (u >= 0x20 && u < 0x7F) {
      out += static_cast<char>(u);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    }
  }
  out += '"';
}

std::wstring_view BstrUnits(BSTR text) {
  return text ? std::wstring_view(text, SysStringLen(text)) : std::wstring_view();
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
    case VT_I8: AppendNumber(out, static_cast<double>(v.llVal)); return;
    case VT_UI8: AppendNumber(out, static_cast<double>(v.ullVal)); return;
    case VT_R4: AppendNumber(out, v.fltVal); return;
    case VT_R8: AppendNumber(out, v.dblVal); return;
    case VT_BSTR: AppendJsonString(out, BstrUnits(v.bstrVal)); return;
    default: out += "undefined"; return;
  }
}

}  // namespace

std::wstring TextFromJs(JSCValue* value) {
  GCharPtr text(jsc_value_to_string(value));
  const std::string_view utf8 = text ? text.get() : "";
  if (std::optional<std::wstring> units = JsonLiteralUnits(utf8)) return *std::move(units);
  return Utf8ToWide(utf8);
}

void VariantFromJs(JSCValue* value, VARIANT* out) {
  VariantInit(out);
  if (!value || jsc_value_is_undefined(value)) return;
  if (jsc_value_is_null(value)) {
    out->vt = VT_NULL;
  } else if (jsc_value_is_boolean(value)) {
    out->vt = VT_BOOL;
    out->boolVal = jsc_value_to_boolean(value) ? VARIANT_TRUE : VARIANT_FALSE;
  } else if (jsc_value_is_number(value)) {
    const double d = jsc_value_to_double(value);
    if (std::trunc(d) == d && d >= -2147483648.0 && d <= 2147483647.0) {
      out->vt = VT_I4;
      out->lVal = static_cast<LONG>(d);
    } else {
      out->vt = VT_R8;
      out->dblVal = d;
    }
  } else if (jsc_value_is_string(value)) {
    const std::wstring text = TextFromJs(value);
    out->vt = VT_BSTR;
    out->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  }
}

JSCValue* JsFromVariant(JSCContext* context, const VARIANT& value) {
  switch (value.vt) {
    case VT_NULL: return jsc_value_new_null(context);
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
      std::string json;
      AppendJsonString(json, BstrUnits(value.bstrVal));
      return jsc_value_new_from_json(context, json.c_str());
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
