// The loaded document as far as the host uses it: its script object, whose
// names are the page's global functions.
#pragma once

#include <atlbase.h>
#include <mshtml.h>

#include <functional>

#include "browser_engine.h"

namespace platform {

// `control` is kept alive by the document and its script object; `engine`
// gives the control's engine, or null once the control is closed.
ATL::CComPtr<IHTMLDocument2> NewPageDocument(IUnknown* control, std::function<BrowserEngine*()> engine);

}  // namespace platform
