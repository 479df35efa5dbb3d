// The page's global functions, as the script object of the browser control
// reaches them: asked for and called by name through the web view.
#pragma once

#include <ole2.h>

#include <webkit2/webkit2.h>

#include <string>

namespace platform::gtk {

// S_OK when the page in `view` has a global function `name` now,
// DISP_E_UNKNOWNNAME when not, E_ABORT when the page does not answer.
HRESULT FindPageFunction(WebKitWebView* view, const std::wstring& name);

// Runs the page's global function `name` with `params` (last argument
// first); `result` (may be null) takes its value.
HRESULT CallPageFunction(WebKitWebView* view, const std::wstring& name, DISPPARAMS* params,
                         VARIANT* result);

}  // namespace platform::gtk
