// Connection points and in-place activation, as the browser host uses them.
#pragma once

#include "ole2.h"

struct IConnectionPoint;

struct IConnectionPointContainer : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** point) = 0;

 protected:
  ~IConnectionPointContainer() = default;
};

struct IConnectionPoint : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) = 0;

 protected:
  ~IConnectionPoint() = default;
};

struct IOleInPlaceActiveObject : public IUnknown {
  // S_OK when the control used the key as an accelerator, S_FALSE otherwise.
  virtual HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG msg) = 0;

 protected:
  ~IOleInPlaceActiveObject() = default;
};

extern "C" {
extern const IID IID_IConnectionPointContainer;
extern const IID IID_IConnectionPoint;
extern const IID IID_IOleInPlaceActiveObject;
}
