// The web browser control's automation interface and its event interface.
#pragma once

#include "ole2.h"

struct IWebBrowser2 : public IDispatch {
  // The loaded document (an object that gives IHTMLDocument2).
  virtual HRESULT STDMETHODCALLTYPE get_Document(IDispatch** document) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_LocationURL(BSTR* url) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RegisterAsDropTarget(VARIANT_BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_RegisterAsDropTarget(VARIANT_BOOL value) = 0;

 protected:
  ~IWebBrowser2() = default;
};

// Event sink interface: the browser calls Invoke with the event's identifier.
struct DWebBrowserEvents2 : public IDispatch {
 protected:
  ~DWebBrowserEvents2() = default;
};

extern "C" {
extern const IID IID_IWebBrowser2;
extern const IID DIID_DWebBrowserEvents2;
}
