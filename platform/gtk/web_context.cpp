#include "web_context.h"

#include "glib_handles.h"
#include "own_environment.h"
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

void PrepareWebEngine() {
  // WebKitGTK 2.50 sets up EGL in this process as the context is made, for its
  // DMA-BUF renderer of accelerated pages; acceleration is off here, and the
  // set-up (Mesa and LLVM loaded before the web process is even started)
  // delays the page. Only up to the version where the same picture was
  // checked: later ones drop the renderer this falls back to, and would show
  // nothing. Can go once WebKit skips the set-up for views that never
  // accelerate.
  if (webkit_get_major_version() == 2 && webkit_get_minor_version() <= 50)
    SetOwnEnvironmentDefault("WEBKIT_DISABLE_DMABUF_RENDERER", "1");
  // The script engine's optimising tiers (read from the environment by the
  // web process it starts): the page's few short scripts never run long enough
  // to gain from them, and their set-up alone costs the web process about
  // 6 MiB.
  SetOwnEnvironmentDefault("JSC_useDFGJIT", "false");
}

}  // namespace platform::gtk
