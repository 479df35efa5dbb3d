// HtmlControl: a top-level window that shows one page of the executable's
// own resources in the web browser control, offers itself to that page as
// its `external` object through a table of named methods, calls the page's
// functions by name and runs its own modal message loop.
#pragma once

#include <windows.h>

#include <atlbase.h>
#include <atlhost.h>
#include <atlwin.h>
#include <comutil.h>
#include <exdisp.h>

#include <map>
#include <string>
#include <type_traits>

class HtmlControl;

// The two forms of a page-callable method. An operation of a class derived
// from HtmlControl qualifies as well (see RegisterMethod).
using RawMethodHandler = void (HtmlControl::*)(DISPPARAMS* params, VARIANT* result);
using StringMethodHandler = const char* (HtmlControl::*)(int argc, char** argv);

// A handler of either form; the entry's isStringForm says which one is set.
struct MethodHandler {
  MethodHandler(RawMethodHandler handler) : raw(handler) {}
  MethodHandler(StringMethodHandler handler) : string(handler) {}

  RawMethodHandler raw = nullptr;
  StringMethodHandler string = nullptr;
};

struct MethodEntry {
  DISPID dispId;
  MethodHandler handler;
  bool isStringForm;  // false: raw form; true: string form
};

// Ordered by the names' UTF-16 units, exactly (letter case matters).
using MethodTable = std::map<std::wstring, MethodEntry>;

// Page-callable methods are numbered from here in order of registration;
// smaller identifiers (browser events, standard identifiers) are refused.
constexpr DISPID FirstMethodDispId = 100000;

class HtmlControl : public ATL::CWindowImpl<HtmlControl, ATL::CWindow, ATL::CWinTraits<0x56000000, 0>>,
                    public DWebBrowserEvents2 {
 public:
  explicit HtmlControl(const wchar_t* pageName);
  virtual ~HtmlControl();

  // Creates the window (hidden, zero size), runs the loop, destroys the
  // window; returns the loop's result. Returns -1 at once when the window
  // cannot be created (no display), since no message could end the loop.
  int DoModal(HWND parent = nullptr);
  // Returns the wParam of the message that ended the loop (WM_QUIT or a
  // posted WM_CLOSE), or -1 when no message can arrive any more.
  int RunMessageLoop();

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                            DWORD msgMapId) override;

  LRESULT OnCreate(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
  LRESULT OnKeyDown(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
  // Moves the host child over the whole client area.
  void ResizeBrowserToClient();

  // ---- Method table and dispatch ----
  // Gives the method the next identifier. A name already in the table keeps
  // its first registration; the call changes nothing.
  void RegisterMethod(const wchar_t* name, MethodHandler handler, bool isStringForm);
  // For operations of derived classes, which do not convert implicitly.
  template <class Derived>
  void RegisterMethod(const wchar_t* name, void (Derived::*handler)(DISPPARAMS*, VARIANT*),
                      bool isStringForm) {
    static_assert(std::is_base_of_v<HtmlControl, Derived>, "a method of an HtmlControl");
    RegisterMethod(name, MethodHandler(static_cast<RawMethodHandler>(handler)), isStringForm);
  }
  template <class Derived>
  void RegisterMethod(const wchar_t* name, const char* (Derived::*handler)(int, char**),
                      bool isStringForm) {
    static_assert(std::is_base_of_v<HtmlControl, Derived>, "a method of an HtmlControl");
    RegisterMethod(name, MethodHandler(static_cast<StringMethodHandler>(handler)), isStringForm);
  }
  bool FindMethodId(const wchar_t* name, DISPID* dispId) const;
  HRESULT InvokeMethod(DISPID dispId, DISPPARAMS* params, VARIANT* result);
  // Runs the page's global function `name`; returns the first failing
  // step's status (E_FAIL for a step that yields no object) or Invoke's.
  HRESULT CallJScript(const wchar_t* name, DISPPARAMS* params, VARIANT* result);
  // Runs the page's global function `name` with no arguments; its status and
  // its result are not used (the page may lack the function).
  void CallPageFunctionIgnoringResult(const wchar_t* name);

  // ---- The dispatch part: external object and event sink ----
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                          DISPID* dispIds) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID dispId, REFIID riid, LCID lcid, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
                                   UINT* argErr) override;

  // ---- Page-callable methods (raw form) ----
  void Show(DISPPARAMS* params, VARIANT* result);
  void Close(DISPPARAMS* params, VARIANT* result);
  void SetTitle(DISPPARAMS* params, VARIANT* result);
  void DragWindow(DISPPARAMS* params, VARIANT* result);
  void ResizeWindow(DISPPARAMS* params, VARIANT* result);
  void MinimizeWindow(DISPPARAMS* params, VARIANT* result);
  void ToggleMaximizeNormalWindow(DISPPARAMS* params, VARIANT* result);
  void SetOpacity(DISPPARAMS* params, VARIANT* result);
  void SpawnBrowser(DISPPARAMS* params, VARIANT* result);
  // The launcher actions; defined with the launcher, which has the command
  // line and the logging they need.
  void Quit(DISPPARAMS* params, VARIANT* result);
  void LaunchVeltro(DISPPARAMS* params, VARIANT* result);
  void UILog(DISPPARAMS* params, VARIANT* result);

 protected:
  MethodTable m_methods;
  bool m_isMaximized;
  _bstr_t m_pageName;
  ATL::CAxWindow m_browserHost;

 private:
  HRESULT InvokeStringForm(const MethodEntry& entry, DISPPARAMS* params, VARIANT* result);
};
