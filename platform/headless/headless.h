// The display-less window backend, for unit tests: windows are records, the
// desktop and the cursor are what the test says, and the browser control
// (the common one) shows a scripted page whose functions the test defines
// and whose calls on `external` the test makes.
#pragma once

#include <atlbase.h>
#include <exdisp.h>
#include <ole2.h>
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "browser_engine.h"
#include "window_backend.h"

namespace platform::headless {

// Frame of a top-level window with a caption (WS_CAPTION): a 20-pixel title
// bar over a 4-pixel border. Other windows have no frame.
constexpr FrameExtents kCaptionFrame = {4, 24, 4, 4};
constexpr LONG kDefaultDesktopWidth = 1920;
constexpr LONG kDefaultDesktopHeight = 1080;

// Back to the initial state: every window destroyed, the queue emptied,
// browsers and page functions forgotten, a 1920 x 1080 desktop, the cursor
// at (0, 0), no hooks, creation allowed.
void Reset();

void SetDesktopSize(LONG width, LONG height);
void SetCursorPos(LONG x, LONG y);

// Makes window creation fail (as with no display) until turned off again.
void SetWindowCreationFails(bool fails);

// Called by every wait of GetMessageW on an empty queue, before the wait
// returns; it may post messages or act as the page. Without a hook (or when
// the hook posts nothing) GetMessageW returns -1.
void SetWaitHook(std::function<void()> hook);

// Runs `hook` inside the next ShowWindow that maximises or restores a
// top-level window, after the change: what a window manager's answer lets
// arrive meanwhile (a page's next call). Runs once; null clears it.
void SetStateChangeHook(std::function<void()> hook);
int WaitCount();

// ---- Recorded window state ------------------------------------------------
// A copy of the window's record (geometry, visibility, title, styles, alpha,
// minimised/maximised); nothing when the window does not exist.
std::optional<WindowRecord> Window(HWND hwnd);

struct DragRequest {
  HWND hwnd;
  int hitTest;  // HTCAPTION for a move, a frame code for a resize
};
std::vector<DragRequest> DragRequests();

HWND ForegroundWindow();

// ---- The scripted page ----------------------------------------------------
// A page function: called with the caller's argument block (last argument
// first) and result variant (may be null).
using PageFunction = std::function<HRESULT(DISPPARAMS* params, VARIANT* result)>;

// Defines a global function of the page, for every browser (existing and
// later ones). Names are case-sensitive; a name the page lacks makes the
// script object's GetIDsOfNames answer DISP_E_UNKNOWNNAME.
void DefinePageFunction(const std::wstring& name, PageFunction function);

// A script value as the browser passes it to `external`: whole numbers as
// VT_I4, other numbers VT_R8, texts VT_BSTR, booleans VT_BOOL, null VT_NULL,
// undefined VT_EMPTY.
struct Undefined {};
struct Null {};
using ScriptValue = std::variant<Undefined, Null, int, double, bool, std::wstring>;

class Browser {
 public:
  HWND Host() const { return m_host; }
  // The address the control was created on.
  const std::wstring& NavigatedUrl() const { return m_url; }
  IDispatch* External() const { return m_external; }
  // The host's client area as last given to the control.
  const RECT& Bounds() const { return m_bounds; }
  // Every put_RegisterAsDropTarget value, in order.
  const std::vector<VARIANT_BOOL>& DropTargetPuts() const { return m_dropTargetPuts; }
  // The DWebBrowserEvents2 faces of the sinks advised on the control's
  // connection point now, oldest first (none once the control is closed).
  std::vector<IUnknown*> EventSinks() const;
  // Messages passed to IOleInPlaceActiveObject::TranslateAccelerator.
  const std::vector<MSG>& Accelerators() const { return m_accelerators; }
  int FocusCount() const { return m_focusCount; }
  bool Closed() const { return m_closed; }

  // Calls external.name(args...) as the browser does: GetIDsOfNames with
  // the one name, then Invoke (DISPATCH_METHOD) with the arguments as
  // VARIANTs, last argument first. Returns the first failing status, or
  // Invoke's. E_FAIL when there is no external object or the control is
  // closed.
  HRESULT CallExternal(const std::wstring& name, const std::vector<ScriptValue>& args = {},
                       VARIANT* result = nullptr);
  // The same with ready-made variants, in script order; they stay the
  // caller's.
  HRESULT CallExternalVariants(const std::wstring& name, std::vector<VARIANT> args,
                               VARIANT* result = nullptr);
  // Raises the DWebBrowserEvents2 event `id` as the web engine reports one:
  // Invoke on every advised sink.
  void RaiseEvent(DISPID id, DISPPARAMS* params = nullptr);

 protected:
  Browser() = default;
  ~Browser() = default;

  HWND m_host = nullptr;
  BrowserSite* m_site = nullptr;  // the control, which lives as long as this record
  std::wstring m_url;
  ATL::CComPtr<IDispatch> m_external;
  RECT m_bounds = {0, 0, 0, 0};
  std::vector<VARIANT_BOOL> m_dropTargetPuts;
  std::vector<MSG> m_accelerators;
  int m_focusCount = 0;
  bool m_closed = false;
};

// The browsers created since the last Reset, oldest first; they stay
// readable after their windows are gone.
std::vector<Browser*> Browsers();
// The most recently created browser, or null.
Browser* LastBrowser();

// Makes browser creation fail until turned off again.
void SetBrowserCreationFails(bool fails);

// The thread's OleInitialize count.
int OleInitializeCount();

}  // namespace platform::headless
