#include "web_context.h"

#include <cstdlib>
#include <utility>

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

namespace {

GObjectPtr<WebKitWebView>& Starter() {
  static GObjectPtr<WebKitWebView> view;
  return view;
}

}  // namespace

// WebKit starts a web process at a view's first load, and this API version
// has no way to start one ahead; a blank load in a spare view does it. Can go
// once the real view can be made before the window it sits in.
void StartWebProcess() {
  static bool started = false;
  if (started) return;
  started = true;
  auto view = GObjectPtr<WebKitWebView>::Retain(
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", SharedWebContext(), nullptr)));
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view.get()),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_web_view_load_uri(view.get(), "about:blank");
  Starter() = std::move(view);
}

WebKitWebView* StarterView() { return Starter().get(); }

void ReleaseStarterView() {
  if (Starter()) gtk_widget_destroy(GTK_WIDGET(Starter().get()));
  Starter().reset();
}

void PrepareWebEngine() {
  // WebKitGTK 2.50 sets up EGL in this process as the context is made, for its
  // DMA-BUF renderer of accelerated pages; acceleration is off here, and the
  // set-up (Mesa and LLVM loaded before the web process is even started)
  // delays the page. Only up to the version where the same picture was
  // checked: later ones drop the renderer this falls back to, and would show
  // nothing. Can go once WebKit skips the set-up for views that never
  // accelerate. Not overriding a value the user set.
  if (webkit_get_major_version() == 2 && webkit_get_minor_version() <= 50)
    setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
  // The script engine's optimising tiers (read from the environment by the
  // web process it starts): the page's few short scripts never run long enough
  // to gain from them, and their set-up alone costs the web process about
  // 6 MiB. Not overriding a value the user set.
  setenv("JSC_useDFGJIT", "false", 0);
}

}  // namespace platform::gtk
