// The page's script object (IHTMLDocument2::get_Script): its names are the
// page's global functions, called through the web view.
#pragma once

#include <ole2.h>

#include <webkit2/webkit2.h>

#include <functional>

namespace platform::gtk {

// `view` gives the control's current web view, or null once it is closed.
// Returns an object holding one reference.
IDispatch* NewPageScript(std::function<WebKitWebView*()> view);

}  // namespace platform::gtk
