// _bstr_t: a reference-counted holder of one BSTR.
#pragma once

#include <memory>

#include "ole2.h"

// Keeps the BSTR in a shared_ptr whose deleter calls SysFreeString, so copies share one text and
// the last of them frees it. A default-constructed object holds nothing and reads as a null
// pointer of length 0.
class _bstr_t {
 public:
  _bstr_t() = default;
  _bstr_t(const wchar_t* text) : m_data(Make(SysAllocString(text))) {}
  _bstr_t(const _bstr_t&) = default;
  _bstr_t& operator=(const _bstr_t&) = default;

  operator const wchar_t*() const { return m_data ? *m_data : nullptr; }
  BSTR GetBSTR() const { return m_data ? *m_data : nullptr; }
  UINT length() const { return m_data ? SysStringLen(*m_data) : 0; }

 private:
  static std::shared_ptr<BSTR> Make(BSTR text) {
    return std::shared_ptr<BSTR>(new BSTR(text), [](BSTR* p) {
      SysFreeString(*p);
      delete p;
    });
  }
  std::shared_ptr<BSTR> m_data;
};
