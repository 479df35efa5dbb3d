#include "web_context.h"

#include "glib_handles.h"
#include "res_protocol.h"

namespace platform::gtk {

WebKitWebContext* SharedWebContext() {
  // Our own context rather than the default one, so that the res: scheme and
  // its settings are ours alone. Ephemeral: the pages come from the
  // executable, nothing they store needs to outlive the run, and nothing is
  // written to the user's data folders. The cache model stays the default.
  static GObjectPtr<WebKitWebContext> context = [] {
    auto c = GObjectPtr<WebKitWebContext>::Adopt(webkit_web_context_new_ephemeral());
    RegisterResScheme(c.get());
    return c;
  }();
  return context.get();
}

}  // namespace platform::gtk
