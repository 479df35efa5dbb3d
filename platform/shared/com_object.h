// Building blocks of the platform layer's COM objects.
#pragma once

#include <ole2.h>

namespace platform {

// QueryInterface's answer for an interface the object has: `out` takes
// `face` with a reference of its own.
template <class Interface>
HRESULT HandOut(Interface* face, void** out) {
  *out = face;
  face->AddRef();
  return S_OK;
}

// IUnknown's reference counting for an object that implements one interface
// (with its bases): born with its creator's reference, it deletes itself at
// the last Release.
template <class Interface>
class ComObject : public Interface {
 public:
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG refs = --m_refs;
    if (refs == 0) delete this;
    return refs;
  }

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

 private:
  ULONG m_refs = 1;
};

// IDispatch of an object that offers nothing by name: no type information,
// no names, nothing to invoke.
template <class Interface>
class NamelessDispatch : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }

 protected:
  ~NamelessDispatch() = default;
};

}  // namespace platform
