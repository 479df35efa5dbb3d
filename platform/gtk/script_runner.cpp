#include "script_runner.h"

#include <memory>

namespace platform::gtk {
namespace {

// Shared by the waiting caller and the completion callback: after a timeout
// the callback may still come, and then finds the state alive.
struct PendingCall {
  GMainLoopPtr loop{g_main_loop_new(nullptr, FALSE)};
  GObjectPtr<GCancellable> cancellable = GObjectPtr<GCancellable>::Adopt(g_cancellable_new());
  bool finished = false;
  ScriptOutcome outcome;
};

void OnFinished(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<PendingCall>> holder(static_cast<std::shared_ptr<PendingCall>*>(data));
  PendingCall& call = **holder;
  GErrorPtr error;
  auto value = GObjectPtr<JSCValue>::Adopt(webkit_web_view_call_async_javascript_function_finish(
      WEBKIT_WEB_VIEW(source), result, error.out()));
  if (call.finished) return;  // given up on already
  call.finished = true;
  if (value) {
    call.outcome.ok = true;
    call.outcome.value = std::move(value);
  } else {
    call.outcome.error = error ? error.get()->message : "";
  }
  g_main_loop_quit(call.loop.get());
}

}  // namespace

ScriptOutcome CallPageFunctionSync(WebKitWebView* view, const char* body, GVariant* arguments,
                                   guint timeoutMs) {
  auto call = std::make_shared<PendingCall>();
  // Keeps the view alive until the call has come back.
  auto viewRef = GObjectPtr<WebKitWebView>::Retain(view);
  webkit_web_view_call_async_javascript_function(
      view, body, -1, arguments, nullptr, nullptr, call->cancellable.get(), OnFinished,
      new std::shared_ptr<PendingCall>(call));

  bool timedOut = false;
  struct TimeoutData {
    PendingCall* call;
    bool* timedOut;
  } timeoutData{call.get(), &timedOut};
  SourceId timeout(g_timeout_add(
      timeoutMs,
      +[](gpointer data) -> gboolean {
        auto* t = static_cast<TimeoutData*>(data);
        *t->timedOut = true;
        g_main_loop_quit(t->call->loop.get());
        return G_SOURCE_REMOVE;
      },
      &timeoutData));
  // A nested loop: the page's calls on external made meanwhile are served.
  if (!call->finished) g_main_loop_run(call->loop.get());
  if (timedOut) {
    timeout.release();  // it removed itself
    if (!call->finished) {
      call->finished = true;
      g_cancellable_cancel(call->cancellable.get());
      call->outcome.timedOut = true;
      call->outcome.error = "the page did not answer in time";
    }
  }
  return std::move(call->outcome);
}

}  // namespace platform::gtk
