// The page's external object on the host side: each message on the external
// channel becomes GetIDsOfNames and Invoke on the IDispatch the host gave,
// and the Promise the page holds settles with the result.
#pragma once

#include <atlbase.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <memory>
#include <string>

#include "glib_handles.h"

namespace platform::gtk {

class ExternalBridge {
 public:
  // Calls served one inside another (the page's calls while the host waits
  // for a page function, which waits in a nested loop) at most; calls that
  // come meanwhile wait, in order, until the innermost one has returned.
  static constexpr int kMaxNestedCalls = 16;

  // Puts the scripts that install window.external into the manager's pages.
  ExternalBridge(WebKitUserContentManager* manager, WebKitWebView* view);
  ~ExternalBridge();
  ExternalBridge(const ExternalBridge&) = delete;
  ExternalBridge& operator=(const ExternalBridge&) = delete;

  // May be null: calls are then refused. Holds a reference.
  void SetExternal(IDispatch* external);
  // No further call reaches the host; calls still waiting are refused.
  void Close();

 private:
  struct PendingCall;
  struct CallQueue;

  static gboolean OnMessage(WebKitUserContentManager*, JSCValue* message,
                            WebKitScriptMessageReply* reply, gpointer self);
  static void Drain(const std::shared_ptr<CallQueue>& queue);
  void Serve(JSCValue* message, WebKitScriptMessageReply* reply);

  WebKitUserContentManager* m_manager;  // the view's; outlives this object
  WebKitWebView* m_view;
  ATL::CComPtr<IDispatch> m_external;
  // Shared with a serving loop on the stack, which a call may outlive the
  // bridge from.
  std::shared_ptr<CallQueue> m_queue;
  SignalConnection m_signal;
  bool m_registered = false;
};

}  // namespace platform::gtk
