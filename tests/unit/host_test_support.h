// Shared pieces of the host tests: an HtmlControl whose window a test can
// create without the modal loop, and a fixture that starts every test on a
// fresh headless machine.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HtmlControl.h"
#include "headless.h"

namespace hl = platform::headless;

class TestHtmlControl : public HtmlControl {
 public:
  explicit TestHtmlControl(const wchar_t* pageName = L"page.html") : HtmlControl(pageName) {}

  using HtmlControl::m_browserHost;
  using HtmlControl::m_isMaximized;
  using HtmlControl::m_methods;

  // The window as DoModal creates it, without running the loop.
  HWND CreateHidden(HWND parent = nullptr) {
    RECT none = {0, 0, 0, 0};
    return Create(parent, none, L"", WS_CAPTION | WS_SYSMENU, 0);
  }
};

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override { hl::Reset(); }
  void TearDown() override {
    // The window goes before the object it calls back into.
    if (control && control->m_hWnd) control->DestroyWindow();
    control.reset();
    hl::Reset();
  }

  // Creates the control's window; the page's browser is LastBrowser().
  TestHtmlControl& CreateControl() {
    control = std::make_unique<TestHtmlControl>();
    EXPECT_NE(control->CreateHidden(), nullptr);
    return *control;
  }

  hl::Browser& Page() {
    hl::Browser* browser = hl::LastBrowser();
    EXPECT_NE(browser, nullptr);
    return *browser;
  }

  RECT WindowRect() const {
    RECT r = {};
    GetWindowRect(control->m_hWnd, &r);
    return r;
  }

  std::unique_ptr<TestHtmlControl> control;
};

inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::ostream& operator<<(std::ostream& out, const RECT& r) {
  return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

// A VARIANT holding a copy of `text` (units as given, NULs included).
inline VARIANT TextVariant(const std::wstring& text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return v;
}

inline VARIANT IntVariant(LONG value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}
