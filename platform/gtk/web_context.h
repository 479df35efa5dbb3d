// The one web context of the process, made on first use.
#pragma once

#include <windows.h>

#include <webkit2/webkit2.h>

namespace platform::gtk {

WebKitWebContext* SharedWebContext();

}  // namespace platform::gtk
