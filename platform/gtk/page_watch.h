// What the browser control does when its page cannot be shown. A failed
// load or an ended web process is reported on the debugger output. After the
// web process ended, the page is loaded once more; when it still cannot be
// shown, the control's top-level window is asked to go (a WM_CLOSE posted to
// it: a modal loop ends on it, and a window that leaves it to DefWindowProcW
// is destroyed). A hidden window with no page would otherwise wait for ever.
#pragma once

#include <windows.h>

#include <webkit2/webkit2.h>

#include <string>

#include "glib_handles.h"

namespace platform::gtk {

class PageWatch {
 public:
  // `url` is the page the control was asked to show; `host` its host window.
  PageWatch(WebKitWebView* view, HWND host, std::string url);
  PageWatch(const PageWatch&) = delete;
  PageWatch& operator=(const PageWatch&) = delete;

  // The view refused to navigate to `uri`: before any page of ours was
  // committed, that leaves the control without one.
  void NavigationRefused(const char* uri);

 private:
  static gboolean OnLoadFailed(WebKitWebView* view, WebKitLoadEvent event, gchar* uri, GError* error,
                               gpointer self);
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static void OnWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                     gpointer self);
  void GiveUp(const std::string& uri);

  WebKitWebView* m_view;
  HWND m_host;
  std::string m_url;
  bool m_committed = false;  // a page of ours has been committed since the last (re)load
  bool m_reloaded = false;
  bool m_gaveUp = false;
  SignalConnection m_loadFailed;
  SignalConnection m_loadChanged;
  SignalConnection m_terminated;
};

}  // namespace platform::gtk
