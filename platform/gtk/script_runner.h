// Runs a function in the page and waits for it, serving other events (and
// the page's own calls on external) meanwhile.
#pragma once

#include <windows.h>

#include <webkit2/webkit2.h>

#include <string>

#include "glib_handles.h"

namespace platform::gtk {

struct ScriptOutcome {
  bool ok = false;             // the function returned (value set)
  bool timedOut = false;       // no answer within the limit
  GObjectPtr<JSCValue> value;  // its result
  std::string error;           // why not, when !ok
};

// A page whose script never answers must not hang the program.
inline constexpr guint kScriptTimeoutMs = 5000;

// `body` is the function body; `arguments` (a{sv}, floating or owned by the
// caller, may be null) become its named parameters.
ScriptOutcome CallPageFunctionSync(WebKitWebView* view, const char* body, GVariant* arguments,
                                   guint timeoutMs = kScriptTimeoutMs);

}  // namespace platform::gtk
