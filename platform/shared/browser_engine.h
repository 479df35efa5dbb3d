// The seam under the browser control. The control's COM face (IWebBrowser2,
// the event connection point, in-place activation, the document and its
// script object) is common code; each backend supplies only the engine that
// shows the page: the web view of platform/gtk, the scripted page of
// platform/headless.
#pragma once

#include <ole2.h>

#include <memory>
#include <string>
#include <vector>

namespace platform {

// The control as its engine sees it.
class BrowserSite {
 public:
  // The control's IUnknown; no reference is added.
  virtual IUnknown* ControlUnknown() = 0;
  // Calls every advised DWebBrowserEvents2 sink with the event `id`
  // (params may be null: no arguments).
  virtual void RaiseEvent(DISPID id, DISPPARAMS* params) = 0;
  // The advised sinks, oldest first; no reference is added.
  virtual std::vector<IDispatch*> EventSinks() const = 0;

 protected:
  ~BrowserSite() = default;
};

// One page view. The control calls nothing after Close but the destructor.
class BrowserEngine {
 public:
  virtual ~BrowserEngine() = default;

  // Starts loading `url`.
  virtual void Load(const std::wstring& url) = 0;
  // The page's `external` object (may be null: the page's calls are refused).
  virtual void SetExternal(IDispatch* external) = 0;
  // The host window's client area; origin (0, 0).
  virtual void SetBounds(const RECT& clientRect) = 0;
  virtual void Focus() = 0;
  // Whether things dropped on the view are offered to the page.
  virtual void SetDropTarget(bool on) = 0;
  // The address shown now (empty before any is committed).
  virtual std::wstring LocationUrl() = 0;
  // S_OK when the page has a global function `name` now, DISP_E_UNKNOWNNAME
  // when not, or why it cannot tell.
  virtual HRESULT FindPageFunction(const std::wstring& name) = 0;
  // Runs the page's global function `name` with `params` (last argument
  // first); `result` (may be null) takes its value.
  virtual HRESULT CallPageFunction(const std::wstring& name, DISPPARAMS* params, VARIANT* result) = 0;
  // True when the page used the key as an accelerator.
  virtual bool TranslateAccelerator(const MSG& msg) = 0;
  // The host window goes: drop the view and every native resource, and stop
  // calling `external`.
  virtual void Close() = 0;
};

class BrowserEngineFactory {
 public:
  // An engine inside the window `host` over `clientRect`, reporting to
  // `site` (which outlives it); null when none can be made.
  virtual std::unique_ptr<BrowserEngine> CreateEngine(HWND host, const RECT& clientRect,
                                                      BrowserSite& site) = 0;

 protected:
  ~BrowserEngineFactory() = default;
};

// Defined by each backend (platform/gtk, platform/headless).
BrowserEngineFactory& BrowserEngines();

}  // namespace platform
