// The ATL pieces this program uses: the module object and a smart pointer.
#pragma once

#include "ole2.h"

extern "C" const GUID LIBID_ATLLib;

namespace ATL {

struct _ATL_OBJMAP_ENTRY;

// The program's module object. Constructing it makes it the current module;
// COM objects of the control host lock it while they live.
class CComModule {
 public:
  CComModule();
  ~CComModule();
  CComModule(const CComModule&) = delete;
  CComModule& operator=(const CComModule&) = delete;

  HRESULT Init(_ATL_OBJMAP_ENTRY* objectMap, HINSTANCE instance, const GUID* libId = nullptr);
  void Term();

  HINSTANCE GetModuleInstance() const { return m_instance; }
  LONG Lock() { return ++m_lockCount; }
  LONG Unlock() { return --m_lockCount; }

 private:
  HINSTANCE m_instance = nullptr;
  LONG m_lockCount = 0;
  bool m_initialized = false;
};

// The current module, or null before one is constructed.
extern CComModule* _pAtlModule;

template <class T>
class CComPtr {
 public:
  CComPtr() = default;
  CComPtr(T* p) : p(p) {
    if (p) p->AddRef();
  }
  CComPtr(const CComPtr& other) : CComPtr(other.p) {}
  CComPtr(CComPtr&& other) noexcept : p(other.p) { other.p = nullptr; }
  ~CComPtr() { Release(); }
  CComPtr& operator=(const CComPtr& other) {
    if (other.p) other.p->AddRef();
    Release();
    p = other.p;
    return *this;
  }
  // The old object is released last: its release may reach this pointer.
  CComPtr& operator=(CComPtr&& other) noexcept {
    T* old = p;
    p = other.p;
    other.p = nullptr;
    if (old) old->Release();
    return *this;
  }
  void Release() {
    T* old = p;
    p = nullptr;
    if (old) old->Release();
  }
  // Takes over a reference the caller owns (an object born with one).
  void Attach(T* object) {
    Release();
    p = object;
  }
  // Hands out a reference of the caller's own.
  HRESULT CopyTo(T** out) const {
    if (!out) return E_POINTER;
    *out = p;
    if (p) p->AddRef();
    return S_OK;
  }
  T** operator&() { return &p; }
  T* operator->() const { return p; }
  operator T*() const { return p; }
  explicit operator bool() const { return p != nullptr; }

  T* p = nullptr;
};

}  // namespace ATL
