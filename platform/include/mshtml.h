// The document interface, as far as the host uses it: the page's script object.
#pragma once

#include "ole2.h"

struct IHTMLDocument2 : public IDispatch {
  // The page's global script object; its names are the page's global functions.
  virtual HRESULT STDMETHODCALLTYPE get_Script(IDispatch** script) = 0;

 protected:
  ~IHTMLDocument2() = default;
};

extern "C" {
extern const IID IID_IHTMLDocument2;
}
