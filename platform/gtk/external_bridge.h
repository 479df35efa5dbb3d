// The page's external object on the host side: each message on the external
// channel becomes GetIDsOfNames and Invoke on the IDispatch the host gave,
// and the Promise the page holds settles with the result.
#pragma once

#include <ole2.h>
#include <webkit2/webkit2.h>

#include <vector>

#include "gobject_ptr.h"

namespace platform::gtk {

class ExternalBridge {
 public:
  ExternalBridge(WebKitUserContentManager* manager, WebKitWebView* view);
  ~ExternalBridge();
  ExternalBridge(const ExternalBridge&) = delete;
  ExternalBridge& operator=(const ExternalBridge&) = delete;

  // May be null: calls are then refused. Holds a reference.
  void SetExternal(IDispatch* external);
  // No further call reaches the host.
  void Close();

 private:
  static gboolean OnMessage(WebKitUserContentManager*, JSCValue* message,
                            WebKitScriptMessageReply* reply, gpointer self);
  void Serve(JSCValue* message, WebKitScriptMessageReply* reply);

  WebKitUserContentManager* m_manager;  // the view's; outlives this object
  WebKitWebView* m_view;
  IDispatch* m_external = nullptr;
  SignalConnection m_signal;
  bool m_registered = false;
};

}  // namespace platform::gtk
