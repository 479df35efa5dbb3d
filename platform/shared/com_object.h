// IUnknown's reference counting for the platform layer's COM objects that
// implement one interface (with its bases): an object is born with its
// creator's reference and deletes itself at the last Release.
#pragma once

#include <ole2.h>

namespace platform {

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

}  // namespace platform
