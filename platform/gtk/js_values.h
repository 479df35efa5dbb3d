// Values between the page's script and COM automation.
#pragma once

#include <ole2.h>

#include <jsc/jsc.h>

#include <string>

namespace platform::gtk {

// A text the page sent, as a JSON string literal (the page's scripts encode
// texts so, since such a literal carries every UTF-16 unit); a text that is
// no such literal is taken as it is.
std::wstring TextFromJs(JSCValue* value);

// A value the page sent: undefined VT_EMPTY, null VT_NULL, booleans VT_BOOL,
// whole numbers in the 32-bit range VT_I4, other numbers VT_R8, texts
// VT_BSTR (read by TextFromJs). No object crosses to the host: anything
// else arrives as VT_EMPTY. `out` must be empty.
void VariantFromJs(JSCValue* value, VARIANT* out);

// The reverse, for a result handed to the page (owned by the caller); texts
// keep every unit.
JSCValue* JsFromVariant(JSCContext* context, const VARIANT& value);

// The arguments of a DISPPARAMS (last first) in script order as the source
// of a JavaScript array expression: texts as string literals with every
// unit kept, VT_EMPTY as undefined, numbers of every width, booleans, null.
std::string ScriptArgumentsSource(const DISPPARAMS* params);

}  // namespace platform::gtk
