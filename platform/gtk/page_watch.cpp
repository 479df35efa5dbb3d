/*
 * Turns WebKit's load and process signals into a decision: keep the page, load it once more, or
 * ask the top-level window to close. The signal handlers get the PageWatch as their user data,
 * while refused navigations are passed in by a direct call. Giving up is final: the flag it sets
 * is checked before each path to it, so WM_CLOSE is posted at most once.
 */
#include "page_watch.h"

#include <utility>

namespace platform::gtk {
namespace {

void Report(const std::string& text) { OutputDebugStringA(("browser control: " + text + "\n").c_str()); }

const char* Describe(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "exceeded its memory limit";
    default:
      return "was terminated";
  }
}

// Failures that leave the page in place: a load replaced by another one,
// or a navigation the view itself declined.
bool LeavesThePage(const GError* error) {
  return g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
         g_error_matches(error, WEBKIT_POLICY_ERROR,
                         WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
}

// Stops at the first window without WS_CHILD, so a dialog is found itself and not its owner, which
// GetParent would give next.
HWND TopLevelOf(HWND window) {
  while (window && (GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) window = GetParent(window);
  return window;
}

}  // namespace

PageWatch::PageWatch(WebKitWebView* view, HWND host, std::string url)
    : m_view(view),
      m_host(host),
      m_url(std::move(url)),
      m_loadFailed(view, "load-failed", G_CALLBACK(OnLoadFailed), this),
      m_loadChanged(view, "load-changed", G_CALLBACK(OnLoadChanged), this),
      m_terminated(view, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), this) {}

void PageWatch::NavigationRefused(const char* uri) {
  // Once a page is committed, a refused link leaves it on show and is no failure.
  if (m_committed || m_gaveUp) return;
  Report(std::string("page ") + (uri ? uri : "") + " is not one of this module's");
  GiveUp(uri ? uri : m_url);
}

gboolean PageWatch::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
  auto* self = static_cast<PageWatch*>(data);
  // FALSE hands the failure on to WebKit's own handling.
  if (self->m_gaveUp || LeavesThePage(error)) return FALSE;
  Report(std::string("page ") + (uri ? uri : "") + " failed to load: " + (error ? error->message : ""));
  self->GiveUp(uri ? uri : self->m_url);
  // No error page: the window is about to go.
  return TRUE;
}

void PageWatch::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<PageWatch*>(data);
  if (event == WEBKIT_LOAD_COMMITTED) self->m_committed = true;
}

void PageWatch::OnWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                       gpointer data) {
  auto* self = static_cast<PageWatch*>(data);
  if (self->m_gaveUp) return;
  Report(std::string("web process ended (it ") + Describe(reason) + ") while showing " + self->m_url);
  if (self->m_reloaded) {
    self->GiveUp(self->m_url);
    return;
  }
  // Once only: a page that ends its web process every time must not loop.
  self->m_reloaded = true;
  // Cleared before the load, so that a refusal of the reload itself ends in GiveUp.
  self->m_committed = false;
  webkit_web_view_load_uri(view, self->m_url.c_str());
}

void PageWatch::GiveUp(const std::string& uri) {
  m_gaveUp = true;
  Report("page " + uri + " cannot be shown; its window's run ends");
  // Posted, not sent: the WebKit signal handler that led here returns before the window handles
  // the close.
  PostMessageW(TopLevelOf(m_host), WM_CLOSE, 0, 0);
}

}  // namespace platform::gtk
