// The web browser control's engine on GTK: a WebKitWebView in the host
// window, under the control's common COM face (platform/shared).
#include <memory>

#include "browser_engine.h"
#include "external_bridge.h"
#include "glib_handles.h"
#include "native_window.h"
#include "page_script.h"
#include "page_scripts.h"
#include "page_watch.h"
#include "res_url.h"
#include "text.h"
#include "web_context.h"

namespace platform::gtk {
namespace {

class WebViewEngine final : public BrowserEngine {
 public:
  WebViewEngine(HWND host, GtkWidget* hostClient, const RECT& clientRect)
      : m_host(host), m_hostClient(hostClient) {
    auto manager = GObjectPtr<WebKitUserContentManager>::Adopt(webkit_user_content_manager_new());
    webkit_user_content_manager_add_script(
        manager.get(), UserScriptPtr::Adopt(webkit_user_script_new(kEotFacesScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr,
                                                                   nullptr)).get());
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", SharedWebContext(),
                                              "user-content-manager", manager.get(), nullptr));
    m_view = GObjectPtr<WebKitWebView>::Retain(WEBKIT_WEB_VIEW(view));
    m_manager = std::move(manager);
    // Software rendering: the same picture for such a page, far less memory
    // and no GPU process.
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(m_view.get()),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    m_bridge = std::make_unique<ExternalBridge>(m_manager.get(), m_view.get());
    m_policy = SignalConnection(view, "decide-policy", G_CALLBACK(OnDecidePolicy), this);

    gtk_layout_put(GTK_LAYOUT(m_hostClient), view, 0, 0);
    SetBounds(clientRect);
    gtk_widget_show(view);
  }
  ~WebViewEngine() override { Close(); }

  void Load(const std::wstring& url) override {
    if (!m_view) return;
    const std::string address = NavigableUrl(url);
    m_watch = std::make_unique<PageWatch>(m_view.get(), m_host, address);
    webkit_web_view_load_uri(m_view.get(), address.c_str());
  }
  void SetExternal(IDispatch* external) override {
    if (m_bridge) m_bridge->SetExternal(external);
  }
  void SetBounds(const RECT& clientRect) override {
    if (!m_view) return;
    gtk_widget_set_size_request(GTK_WIDGET(m_view.get()), clientRect.right - clientRect.left,
                                clientRect.bottom - clientRect.top);
  }
  void Focus() override {
    if (m_view) gtk_widget_grab_focus(GTK_WIDGET(m_view.get()));
  }
  void Close() override {
    if (m_bridge) m_bridge->Close();
    m_bridge.reset();
    m_policy.Disconnect();
    m_watch.reset();
    if (m_view) gtk_widget_destroy(GTK_WIDGET(m_view.get()));
    m_view.reset();
    m_manager.reset();
    m_savedDropTargets.reset();
  }

  std::wstring LocationUrl() override {
    const char* uri = m_view ? webkit_web_view_get_uri(m_view.get()) : nullptr;
    return Utf8ToWide(uri ? uri : "");
  }
  HRESULT FindPageFunction(const std::wstring& name) override {
    return m_view ? gtk::FindPageFunction(m_view.get(), name) : E_FAIL;
  }
  HRESULT CallPageFunction(const std::wstring& name, DISPPARAMS* params, VARIANT* result) override {
    return m_view ? gtk::CallPageFunction(m_view.get(), name, params, result) : E_FAIL;
  }
  // WebKit receives its keys through GTK itself; nothing is left to translate.
  bool TranslateAccelerator(const MSG&) override { return false; }

  // Off: nothing dropped on the view is opened. GTK stops offering the
  // view as a drop site; the navigation policy refuses other pages anyway.
  void SetDropTarget(bool on) override {
    if (!m_view || on == m_dropTarget) {
      m_dropTarget = on;
      return;
    }
    GtkWidget* view = GTK_WIDGET(m_view.get());
    if (!on) {
      if (GtkTargetList* targets = gtk_drag_dest_get_target_list(view))
        m_savedDropTargets = TargetListPtr::Retain(targets);
      gtk_drag_dest_unset(view);
    } else {
      gtk_drag_dest_set(view, static_cast<GtkDestDefaults>(0), nullptr, 0,
                        static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE |
                                                   GDK_ACTION_LINK | GDK_ACTION_PRIVATE));
      if (m_savedDropTargets) gtk_drag_dest_set_target_list(view, m_savedDropTargets.get());
    }
    m_dropTarget = on;
  }

 private:
  // The view shows the executable's own res: pages only: no other scheme or
  // module, no new windows, whether by link, script, form or drop.
  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri && IsResUrlOfModule(uri, OwnModulePath())) return FALSE;
    webkit_policy_decision_ignore(decision);
    if (auto& watch = static_cast<WebViewEngine*>(self)->m_watch) watch->NavigationRefused(uri);
    return TRUE;
  }

  HWND m_host;
  GtkWidget* m_hostClient;
  GObjectPtr<WebKitWebView> m_view;
  GObjectPtr<WebKitUserContentManager> m_manager;
  std::unique_ptr<ExternalBridge> m_bridge;
  std::unique_ptr<PageWatch> m_watch;
  SignalConnection m_policy;
  bool m_dropTarget = true;
  TargetListPtr m_savedDropTargets;
};

class WebViewEngineFactory final : public BrowserEngineFactory {
 public:
  std::unique_ptr<BrowserEngine> CreateEngine(HWND host, const RECT& clientRect, BrowserSite&) override {
    GtkWidget* client = ClientWidgetOf(host);
    if (!client) return nullptr;
    return std::make_unique<WebViewEngine>(host, client, clientRect);
  }
};

}  // namespace

}  // namespace platform::gtk

platform::BrowserEngineFactory& platform::BrowserEngines() {
  static gtk::WebViewEngineFactory factory;
  return factory;
}
