// The browser control's COM face as the host reaches it: the event
// connection point, the script object's names, and what stays of the
// control once its window is gone. The same object runs over the web view.
#include <atlbase.h>
#include <mshtml.h>
#include <ocidl.h>

#include <list>
#include <string>
#include <vector>

#include "host_test_support.h"

namespace {

// A second interface, so that the sink's identity and its dispatch face are
// different pointers.
struct IOtherFace : public IUnknown {
 protected:
  ~IOtherFace() = default;
};

// An event sink whose faces each case chooses; it counts its references
// and the events it receives.
class Sink final : public IOtherFace, public DWebBrowserEvents2 {
 public:
  Sink(bool eventsFace, bool dispatchFace) : m_eventsFace(eventsFace), m_dispatchFace(dispatchFace) {}

  IUnknown* Identity() { return static_cast<IOtherFace*>(this); }
  IDispatch* DispatchFace() { return static_cast<DWebBrowserEvents2*>(this); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    *object = nullptr;
    if (riid == IID_IUnknown) *object = Identity();
    if ((riid == DIID_DWebBrowserEvents2 && m_eventsFace) || (riid == IID_IDispatch && m_dispatchFace))
      *object = DispatchFace();
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    events.push_back(id);
    return S_OK;
  }

  ULONG refs = 0;  // the test's own object lives on the stack
  std::vector<DISPID> events;

 private:
  bool m_eventsFace;
  bool m_dispatchFace;
};

constexpr DISPID kDocumentComplete = 259;

class HostBrowserControl : public HostTest {
 protected:
  ATL::CComPtr<IWebBrowser2> OpenBrowser() {
    CreateControl();
    ATL::CComPtr<IWebBrowser2> browser;
    EXPECT_EQ(control->m_browserHost.QueryControl(IID_IWebBrowser2, reinterpret_cast<void**>(&browser)),
              S_OK);
    return browser;
  }

  static ATL::CComPtr<IConnectionPoint> EventsPoint(IWebBrowser2* browser) {
    ATL::CComPtr<IConnectionPointContainer> container;
    EXPECT_EQ(browser->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)),
              S_OK);
    ATL::CComPtr<IConnectionPoint> point;
    if (container) {
      EXPECT_EQ(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point), S_OK);
    }
    return point;
  }

  static ATL::CComPtr<IDispatch> ScriptOf(IWebBrowser2* browser) {
    ATL::CComPtr<IDispatch> documentDispatch;
    EXPECT_EQ(browser->get_Document(&documentDispatch), S_OK);
    ATL::CComPtr<IHTMLDocument2> document;
    if (documentDispatch)
      documentDispatch->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&document));
    ATL::CComPtr<IDispatch> script;
    if (document) {
      EXPECT_EQ(document->get_Script(&script), S_OK);
    }
    return script;
  }

  IUnknown* HostSink() { return static_cast<DWebBrowserEvents2*>(control.get()); }

  // Outlive the controls, which TearDown closes, whatever the test advised.
  Sink& NewSink(bool eventsFace, bool dispatchFace) {
    return m_sinks.emplace_back(eventsFace, dispatchFace);
  }

 private:
  std::list<Sink> m_sinks;
};

struct AdviseCase {
  const char* label;
  bool eventsFace;
  bool dispatchFace;
  HRESULT advised;
};

TEST_F(HostBrowserControl, AdviseTakesTheSinksDispatchFaceAndEventsReachIt) {
  const AdviseCase cases[] = {
      {"events interface", true, true, S_OK},
      {"IDispatch only", false, true, S_OK},
      {"neither", false, false, CONNECT_E_NOCONNECTION},
  };
  for (const AdviseCase& c : cases) {
    SCOPED_TRACE(c.label);
    hl::Reset();
    ATL::CComPtr<IWebBrowser2> browser = OpenBrowser();
    ATL::CComPtr<IConnectionPoint> point = EventsPoint(browser);
    ASSERT_TRUE(point);
    Sink& sink = NewSink(c.eventsFace, c.dispatchFace);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(sink.Identity(), &cookie), c.advised);

    std::vector<IUnknown*> sinks = {HostSink()};
    if (c.advised == S_OK) sinks.push_back(sink.DispatchFace());
    EXPECT_EQ(hl::LastBrowser()->EventSinks(), sinks);
    hl::LastBrowser()->RaiseEvent(kDocumentComplete);
    EXPECT_EQ(sink.events.size(), c.advised == S_OK ? 1u : 0u);
    if (c.advised != S_OK) {
      EXPECT_EQ(sink.refs, 0u);
      continue;
    }

    EXPECT_EQ(sink.events, std::vector<DISPID>{kDocumentComplete});
    EXPECT_EQ(sink.refs, 1u);
    EXPECT_EQ(point->Unadvise(cookie + 1), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point->Unadvise(cookie), S_OK);
    EXPECT_EQ(point->Unadvise(cookie), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(sink.refs, 0u);
    hl::LastBrowser()->RaiseEvent(kDocumentComplete);
    EXPECT_EQ(sink.events.size(), 1u);
    control->DestroyWindow();
  }
}

TEST_F(HostBrowserControl, ScriptNamesAreThePagesFunctions) {
  ATL::CComPtr<IWebBrowser2> browser = OpenBrowser();
  hl::DefinePageFunction(L"Answer", [](DISPPARAMS*, VARIANT*) { return S_OK; });
  ATL::CComPtr<IDispatch> script = ScriptOf(browser);
  ASSERT_TRUE(script);

  struct NamesCase {
    const char* label;
    std::vector<std::wstring> names;
    HRESULT status;
    bool firstKnown;
  };
  const NamesCase cases[] = {
      {"a function of the page", {L"Answer"}, S_OK, true},
      {"names are case-sensitive", {L"answer"}, DISP_E_UNKNOWNNAME, false},
      {"parameter names are not known", {L"Answer", L"value"}, DISP_E_UNKNOWNNAME, true},
  };
  DISPID answerId = DISPID_UNKNOWN;
  for (const NamesCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::wstring> copies = c.names;
    std::vector<LPOLESTR> names;
    for (std::wstring& name : copies) names.push_back(name.data());
    std::vector<DISPID> ids(names.size(), 0);
    EXPECT_EQ(script->GetIDsOfNames(IID_NULL, names.data(), static_cast<UINT>(names.size()),
                                    LOCALE_USER_DEFAULT, ids.data()),
              c.status);
    EXPECT_EQ(ids[0] != DISPID_UNKNOWN, c.firstKnown);
    for (size_t k = 1; k < ids.size(); ++k) EXPECT_EQ(ids[k], DISPID_UNKNOWN);
    if (!c.firstKnown) continue;
    // One name, one identifier.
    if (answerId != DISPID_UNKNOWN) {
      EXPECT_EQ(ids[0], answerId);
    }
    answerId = ids[0];
  }

  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  EXPECT_EQ(script->Invoke(answerId, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr,
                           nullptr, nullptr),
            S_OK);
  EXPECT_EQ(script->Invoke(answerId + 1, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none,
                           nullptr, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
}

TEST_F(HostBrowserControl, AClosedControlIsInertAndLetsItsSinksGo) {
  ATL::CComPtr<IWebBrowser2> browser = OpenBrowser();
  hl::DefinePageFunction(L"Answer", [](DISPPARAMS*, VARIANT*) { return S_OK; });
  ATL::CComPtr<IDispatch> script = ScriptOf(browser);
  ATL::CComPtr<IConnectionPoint> point = EventsPoint(browser);
  ASSERT_TRUE(script && point);
  Sink& sink = NewSink(true, true);
  DWORD cookie = 0;
  ASSERT_EQ(point->Advise(sink.Identity(), &cookie), S_OK);

  control->DestroyWindow();
  EXPECT_EQ(sink.refs, 0u);
  EXPECT_TRUE(hl::LastBrowser()->EventSinks().empty());

  // The references the program still holds reach an inert control.
  ATL::CComPtr<IConnectionPointContainer> container;
  ASSERT_EQ(browser->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)),
            S_OK);
  ATL::CComPtr<IConnectionPoint> again;
  EXPECT_EQ(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &again), CONNECT_E_NOCONNECTION);
  ATL::CComPtr<IDispatch> document;
  EXPECT_EQ(browser->get_Document(&document), E_FAIL);
  EXPECT_FALSE(document);
  std::wstring name = L"Answer";
  LPOLESTR names[1] = {name.data()};
  DISPID id = 0;
  EXPECT_EQ(script->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), E_FAIL);
}

}  // namespace
