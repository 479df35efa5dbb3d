// Values between the page's script and COM automation.
#pragma once

#include <ole2.h>

#include <jsc/jsc.h>

#include <string>

namespace platform::gtk {

// undefined VT_EMPTY, null VT_NULL, booleans VT_BOOL, whole numbers in the
// 32-bit range VT_I4, other numbers VT_R8, texts VT_BSTR. No object crosses
// to the host: anything else arrives as VT_EMPTY. `out` must be empty.
void VariantFromJs(JSCValue* value, VARIANT* out);

// The reverse, for a result handed to the page (owned by the caller).
JSCValue* JsFromVariant(JSCContext* context, const VARIANT& value);

// The arguments of a DISPPARAMS (last first) in script order as the source
// of a JavaScript array expression: texts as JSON strings, VT_EMPTY as
// undefined, numbers of every width, booleans, null.
std::string ScriptArgumentsSource(const DISPPARAMS* params);

}  // namespace platform::gtk
