// The web browser control stand-in: a WebKitWebView in the host window,
// with the COM face the program uses (IWebBrowser2, the document and its
// script, the event connection point, in-place activation).
#include <exdisp.h>
#include <mshtml.h>
#include <ocidl.h>

#include <map>
#include <memory>

#include "ax_host.h"
#include "external_bridge.h"
#include "gobject_ptr.h"
#include "native_window.h"
#include "page_script.h"
#include "page_scripts.h"
#include "page_watch.h"
#include "res_url.h"
#include "text.h"
#include "web_context.h"
#include "com_object.h"

namespace platform::gtk {
namespace {

template <class T>
HRESULT Hand(T* object, void** out) {
  *out = object;
  object->AddRef();
  return S_OK;
}

// DWebBrowserEvents2 subscriptions. The control raises no events: the host
// answers each with E_NOTIMPL anyway, leaving every default in place.
class EventsConnectionPoint final : public platform::ComObject<IConnectionPoint> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IConnectionPoint) return Hand(this, object);
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override {
    if (!sink || !cookie) return E_POINTER;
    IDispatch* dispatch = nullptr;
    if (FAILED(sink->QueryInterface(DIID_DWebBrowserEvents2, reinterpret_cast<void**>(&dispatch))) &&
        FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))))
      return CONNECT_E_NOCONNECTION;
    *cookie = ++m_lastCookie;
    m_sinks[*cookie] = dispatch;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override {
    auto it = m_sinks.find(cookie);
    if (it == m_sinks.end()) return CONNECT_E_NOCONNECTION;
    IDispatch* sink = it->second;
    m_sinks.erase(it);
    sink->Release();
    return S_OK;
  }
  // The control goes: subscriptions end with it.
  void DropAll() {
    auto sinks = std::move(m_sinks);
    m_sinks.clear();
    for (auto& entry : sinks) entry.second->Release();
  }

 private:
  ~EventsConnectionPoint() { DropAll(); }
  DWORD m_lastCookie = 0;
  std::map<DWORD, IDispatch*> m_sinks;
};

class WebBrowser;

// The loaded document, as far as the host uses it: its script object.
class HtmlDocument final : public platform::ComObject<platform::NamelessDispatch<IHTMLDocument2>> {
 public:
  explicit HtmlDocument(IDispatch* script) : m_script(script) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IHTMLDocument2)
      return Hand(static_cast<IHTMLDocument2*>(this), object);
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE get_Script(IDispatch** script) override {
    if (!script) return E_POINTER;
    return Hand(m_script, reinterpret_cast<void**>(script));
  }

 private:
  ~HtmlDocument() { m_script->Release(); }
  IDispatch* m_script;
};

class WebBrowser final : public BrowserControl,
                         public platform::NamelessDispatch<IWebBrowser2>,
                         public IConnectionPointContainer,
                         public IOleInPlaceActiveObject {
 public:
  WebBrowser(HWND host, GtkWidget* hostClient, const RECT& clientRect, const std::wstring& url,
             IDispatch* external)
      : m_hostClient(hostClient) {
    auto manager = GObjectPtr<WebKitUserContentManager>::Adopt(webkit_user_content_manager_new());
    AddUserScript(manager.get(), kExternalScript, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START);
    AddUserScript(manager.get(), kEotFacesScript, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END);
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", SharedWebContext(),
                                              "user-content-manager", manager.get(), nullptr));
    m_view = GObjectPtr<WebKitWebView>::Retain(WEBKIT_WEB_VIEW(view));
    m_manager = std::move(manager);
    // Software rendering: the same picture for such a page, far less memory
    // and no GPU process.
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(m_view.get()),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    m_bridge = std::make_unique<ExternalBridge>(m_manager.get(), m_view.get());
    m_bridge->SetExternal(external);
    const std::string address = NavigableUrl(url);
    m_watch = std::make_unique<PageWatch>(m_view.get(), host, address);
    m_policy = SignalConnection(view, "decide-policy", G_CALLBACK(OnDecidePolicy), m_watch.get());
    m_connectionPoint = new EventsConnectionPoint();

    gtk_layout_put(GTK_LAYOUT(m_hostClient), view, 0, 0);
    SetBounds(clientRect);
    gtk_widget_show(view);
    webkit_web_view_load_uri(m_view.get(), address.c_str());
  }

  // ---- BrowserControl ----
  IUnknown* GetUnknown() override { return static_cast<IWebBrowser2*>(this); }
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
    if (m_connectionPoint) {
      m_connectionPoint->DropAll();
      m_connectionPoint->Release();
      m_connectionPoint = nullptr;
    }
    if (m_view) gtk_widget_destroy(GTK_WIDGET(m_view.get()));
    m_view.reset();
    m_manager.reset();
    m_savedDropTargets.reset();
  }

  // ---- IUnknown ----
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IWebBrowser2)
      return Hand(static_cast<IWebBrowser2*>(this), object);
    if (riid == IID_IConnectionPointContainer)
      return Hand(static_cast<IConnectionPointContainer*>(this), object);
    if (riid == IID_IOleInPlaceActiveObject)
      return Hand(static_cast<IOleInPlaceActiveObject*>(this), object);
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG refs = --m_refs;
    if (refs == 0) delete this;
    return refs;
  }

  // ---- IWebBrowser2 ----
  HRESULT STDMETHODCALLTYPE get_Document(IDispatch** document) override {
    if (!document) return E_POINTER;
    *document = nullptr;
    if (!m_view) return E_FAIL;
    // The script object reaches the view through this control, which it
    // keeps alive.
    IDispatch* script = NewPageScript([self = this]() { return self->CurrentView(); });
    auto* doc = new HtmlDocument(new ScriptKeepingControl(script, this));
    script->Release();
    *document = static_cast<IHTMLDocument2*>(doc);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_LocationURL(BSTR* url) override {
    if (!url) return E_POINTER;
    const char* uri = m_view ? webkit_web_view_get_uri(m_view.get()) : nullptr;
    const std::wstring text = Utf8ToWide(uri ? uri : "");
    *url = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_RegisterAsDropTarget(VARIANT_BOOL* value) override {
    if (!value) return E_POINTER;
    *value = m_dropTarget ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  // FALSE: nothing dropped on the view is opened. GTK stops offering the
  // view as a drop site; the navigation policy refuses other pages anyway.
  HRESULT STDMETHODCALLTYPE put_RegisterAsDropTarget(VARIANT_BOOL value) override {
    const bool on = value != VARIANT_FALSE;
    if (!m_view || on == m_dropTarget) {
      m_dropTarget = on;
      return S_OK;
    }
    GtkWidget* view = GTK_WIDGET(m_view.get());
    if (!on) {
      if (GtkTargetList* targets = gtk_drag_dest_get_target_list(view))
        m_savedDropTargets.reset(gtk_target_list_ref(targets));
      gtk_drag_dest_unset(view);
    } else {
      gtk_drag_dest_set(view, static_cast<GtkDestDefaults>(0), nullptr, 0,
                        static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE |
                                                   GDK_ACTION_LINK | GDK_ACTION_PRIVATE));
      if (m_savedDropTargets) gtk_drag_dest_set_target_list(view, m_savedDropTargets.get());
    }
    m_dropTarget = on;
    return S_OK;
  }

  // ---- IConnectionPointContainer ----
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** point) override {
    if (!point) return E_POINTER;
    *point = nullptr;
    if (riid != DIID_DWebBrowserEvents2 || !m_connectionPoint) return CONNECT_E_NOCONNECTION;
    return Hand(static_cast<IConnectionPoint*>(m_connectionPoint), reinterpret_cast<void**>(point));
  }

  // ---- IOleInPlaceActiveObject ----
  // WebKit receives its keys through GTK itself; nothing is left to translate.
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG) override { return S_FALSE; }

  WebKitWebView* CurrentView() const { return m_view.get(); }

 private:
  // Keeps the control (hence its view) reachable for as long as the page's
  // script object lives.
  class ScriptKeepingControl final : public platform::ComObject<IDispatch> {
   public:
    ScriptKeepingControl(IDispatch* script, WebBrowser* control) : m_script(script), m_control(control) {
      m_script->AddRef();
      m_control->AddRef();
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
      if (!object) return E_POINTER;
      if (riid == IID_IUnknown || riid == IID_IDispatch) return Hand(this, object);
      *object = nullptr;
      return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { return m_script->GetTypeInfoCount(n); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID l, ITypeInfo** t) override {
      return m_script->GetTypeInfo(i, l, t);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                            DISPID* ids) override {
      return m_script->GetIDsOfNames(riid, names, count, lcid, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* e, UINT* a) override {
      return m_script->Invoke(id, riid, lcid, flags, params, result, e, a);
    }

   private:
    ~ScriptKeepingControl() {
      m_script->Release();
      m_control->Release();
    }
    IDispatch* m_script;
    WebBrowser* m_control;
  };

  struct TargetListUnref {
    void operator()(GtkTargetList* list) const { gtk_target_list_unref(list); }
  };

  ~WebBrowser() { Close(); }

  static void AddUserScript(WebKitUserContentManager* manager, const char* source,
                            WebKitUserScriptInjectionTime when) {
    WebKitUserScript* script = webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      when, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
  }

  // The view shows the executable's own res: pages only: no other scheme or
  // module, no new windows, whether by link, script, form or drop.
  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer watch) {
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
    static_cast<PageWatch*>(watch)->NavigationRefused(uri);
    return TRUE;
  }

  ULONG m_refs = 1;
  GtkWidget* m_hostClient;
  GObjectPtr<WebKitWebView> m_view;
  GObjectPtr<WebKitUserContentManager> m_manager;
  std::unique_ptr<ExternalBridge> m_bridge;
  std::unique_ptr<PageWatch> m_watch;
  SignalConnection m_policy;
  EventsConnectionPoint* m_connectionPoint = nullptr;
  bool m_dropTarget = true;
  std::unique_ptr<GtkTargetList, TargetListUnref> m_savedDropTargets;
};

class GtkBrowserFactory final : public BrowserControlFactory {
 public:
  BrowserControl* CreateBrowser(HWND host, const RECT& clientRect, const std::wstring& url,
                                IDispatch* external) override {
    GtkWidget* client = ClientWidgetOf(host);
    if (!client) return nullptr;
    return new WebBrowser(host, client, clientRect, url, external);
  }
};

}  // namespace

}  // namespace platform::gtk

platform::BrowserControlFactory& platform::BrowserFactory() {
  static gtk::GtkBrowserFactory factory;
  return factory;
}
