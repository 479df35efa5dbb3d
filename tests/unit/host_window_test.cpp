// The window's creation (OnCreate) and the window operations as the page
// calls them through `external`.
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "host_test_support.h"

namespace {

using hl::ScriptValue;

// Creates the control's window on the headless machine, calls its operations the way page script
// does, and compares the resulting window state with exact expected values. A call goes from Call
// through the last created browser to the control's external object, so CreateControl has to run
// before it. Results are read back through ordinary window functions, or from the records the
// headless platform keeps of drags, browser bounds and OLE use. The fixture's control and the
// process-wide headless state are shared by these steps. OpenerOnPath extends this to a real child
// process by placing its own script first on PATH.
class HostWindow : public HostTest {
 protected:
  HRESULT Call(const std::wstring& name, const std::vector<ScriptValue>& args = {}) {
    return Page().CallExternal(name, args);
  }

  RECT ClientRect() const {
    RECT r = {};
    GetClientRect(control->m_hWnd, &r);
    return r;
  }

  // The browser must cover the client area exactly.
  void ExpectBrowserFitsClient() {
    // Client rectangles start at (0, 0), so the parent's, the host child's and the browser's
    // bounds can be compared directly although they belong to different windows. Both layers are
    // checked because the host child could be resized without the browser following.
    const RECT client = ClientRect();
    RECT host = {};
    GetClientRect(control->m_browserHost, &host);
    EXPECT_EQ(host, client);
    EXPECT_EQ(Page().Bounds(), client);
  }

  // Counts how often the page was asked to close. The page function raises it through the captured
  // fixture pointer, so that function must not be called once the test object is gone.
  int closeRequests = 0;
  void DefineCloseModal() {
    hl::DefinePageFunction(L"DisplayCloseModal", [this](DISPPARAMS* params, VARIANT*) {
      EXPECT_EQ(params->cArgs, 0u);
      ++closeRequests;
      return S_OK;
    });
  }
};

TEST_F(HostWindow, OnCreateHostsTheBrowserOnTheModulesPage) {
  EXPECT_EQ(hl::OleInitializeCount(), 0);
  CreateControl();
  HWND window = control->m_hWnd;
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(WindowRect(), (RECT{0, 0, 0, 0}));
  // The style is exactly what CreateHidden passes, WS_CAPTION | WS_SYSMENU; creation adds no
  // visible or sizing bits.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), 0x00C80000u);

  HWND host = control->m_browserHost;
  ASSERT_TRUE(IsWindow(host));
  EXPECT_EQ(GetParent(host), window);
  EXPECT_EQ(hl::Window(host)->className, L"AtlAxWin140");
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(host, GWL_STYLE)), 0x50000000u);
  EXPECT_EQ(GetFocus(), host);
  EXPECT_EQ(hl::OleInitializeCount(), 1);

  wchar_t module[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
  hl::Browser& page = Page();
  EXPECT_EQ(page.NavigatedUrl(), L"res://" + std::wstring(module, length) + L"/page.html");
  // The cast goes through DWebBrowserEvents2 to pick one particular IDispatch base. Interface
  // pointers are compared by address here, so a route through another base could give a different
  // value for the same object.
  IDispatch* self = static_cast<DWebBrowserEvents2*>(control.get());
  EXPECT_EQ(page.External(), self);
  // Comparing the whole vector also proves that the control was connected once: a second
  // registration of the same sink would fail.
  EXPECT_EQ(page.EventSinks(), (std::vector<IUnknown*>{self}));
  EXPECT_EQ(page.DropTargetPuts(), (std::vector<VARIANT_BOOL>{VARIANT_FALSE}));
  EXPECT_EQ(page.FocusCount(), 1);

  // The host child, the browser and OLE go with the window.
  control->DestroyWindow();
  EXPECT_FALSE(IsWindow(host));
  EXPECT_TRUE(page.Closed());
  EXPECT_EQ(hl::OleInitializeCount(), 0);
}

TEST_F(HostWindow, WithoutABrowserTheWindowStillComesUp) {
  // Has to be set before CreateControl, since the browser is made while the window is being
  // created.
  hl::SetBrowserCreationFails(true);
  CreateControl();
  EXPECT_TRUE(IsWindow(control->m_browserHost));
  EXPECT_EQ(hl::LastBrowser(), nullptr);
  // A key with no control does nothing.
  EXPECT_EQ(SendMessageW(control->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0), 0);
}

struct ShowCase {
  const char* label;
  LONG desktopWidth, desktopHeight;
  POINT cursor;
  std::vector<ScriptValue> args;
  RECT expected;
};

// Two numbers are a size to centre, four are position and size, and five led by the exact text
// "mouse" are an offset from the cursor. Other counts or a different first text fall back to
// centring by the last two: {7, 300, 200} gives left (1920 - 300) / 2 = 810 and top (1080 - 200) /
// 2 = 440. A window wider than the desktop gets a negative left: (800 - 1001) / 2 is -100, not
// -101.
TEST_F(HostWindow, ShowPlacesSizesAndShows) {
  const ShowCase cases[] = {
      {"centred", 1920, 1080, {0, 0}, {782, 232}, {569, 424, 569 + 782, 424 + 232}},
      {"truncates toward zero", 800, 600, {0, 0}, {1001, 200}, {-100, 200, 901, 400}},
      {"offsets", 1920, 1080, {0, 0}, {10, 20, 300, 200}, {10, 20, 310, 220}},
      {"mouse", 1920, 1080, {100, 50}, {std::wstring(L"mouse"), 5, 5, 300, 200}, {105, 55, 405, 255}},
      {"three arguments centre", 1920, 1080, {0, 0}, {7, 300, 200}, {810, 440, 1110, 640}},
      {"not quite mouse", 1920, 1080, {100, 50}, {std::wstring(L"Mouse"), 5, 5, 300, 200},
       {810, 440, 1110, 640}},
      {"six arguments centre", 1920, 1080, {0, 0}, {1, 2, 3, 4, 300, 200}, {810, 440, 1110, 640}},
  };
  for (const ShowCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case gets a fresh machine, so the desktop size and cursor are set after the reset and
    // before the window exists.
    hl::Reset();
    hl::SetDesktopSize(c.desktopWidth, c.desktopHeight);
    hl::SetCursorPos(c.cursor.x, c.cursor.y);
    control.reset();
    CreateControl();
    EXPECT_EQ(Call(L"Show", c.args), S_OK);
    EXPECT_EQ(WindowRect(), c.expected);
    EXPECT_TRUE(IsWindowVisible(control->m_hWnd));
    ExpectBrowserFitsClient();
    // The window is destroyed inside the loop so that the next round's reset and control.reset()
    // do not meet a live window that still calls into the control.
    control->DestroyWindow();
  }
}

TEST_F(HostWindow, ShowWithoutWidthAndHeightDoesNothing) {
  CreateControl();
  // No arguments, a lone number, a text as width and a fractional height: each call still answers
  // S_OK, so the page sees no error and only the unchanged window shows that it was ignored.
  const std::vector<ScriptValue> cases[] = {{}, {782}, {std::wstring(L"782"), 232}, {782, 232.5}};
  for (const auto& args : cases) {
    EXPECT_EQ(Call(L"Show", args), S_OK);
    EXPECT_FALSE(IsWindowVisible(control->m_hWnd));
    EXPECT_EQ(WindowRect(), (RECT{0, 0, 0, 0}));
  }
}

TEST_F(HostWindow, SizeChangeRefitsTheBrowserOnlyOnSizing) {
  CreateControl();
  Call(L"Show", {400, 300});
  MoveWindow(control->m_hWnd, 0, 0, 600, 500, TRUE);
  RECT host = {};
  GetClientRect(control->m_browserHost, &host);
  // The window is already 600 wide, but the host child keeps the width from Show: 400 less the
  // left and right frame. It catches up when WM_SIZING arrives.
  EXPECT_EQ(host.right, 400 - hl::kCaptionFrame.left - hl::kCaptionFrame.right);
  SendMessageW(control->m_hWnd, WM_SIZING, WMSZ_BOTTOMRIGHT, 0);
  ExpectBrowserFitsClient();
}

TEST_F(HostWindow, SetOpacityMakesTheWindowLayered) {
  struct Case {
    std::vector<ScriptValue> args;
    BYTE alpha;
  };
  // The percentage is scaled to 255 and cut to a byte: 50 gives 127.5, so 127, and 1 gives 2.55,
  // so 2. Values out of range wrap instead of being clamped: 101 gives 257, which leaves 1, and -1
  // gives -2, which leaves 254. Anything but a single number means opaque.
  const Case cases[] = {{{}, 255},  {{50}, 127}, {{0}, 0},           {{1}, 2},
                        {{101}, 1}, {{-1}, 254}, {{std::wstring(L"50")}, 255}, {{50, 50}, 255}};
  CreateControl();
  for (const Case& c : cases) {
    EXPECT_EQ(Call(L"SetOpacity", c.args), S_OK);
    EXPECT_TRUE(GetWindowLongW(control->m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(control->m_hWnd, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, c.alpha);
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA));
  }
}

TEST_F(HostWindow, ToggleMaximizeGoesByItsOwnFlag) {
  CreateControl();
  Call(L"Show", {782, 232});
  const RECT normal = WindowRect();

  Call(L"ToggleMaximizeNormalWindow");
  EXPECT_TRUE(control->m_isMaximized);
  EXPECT_TRUE(IsZoomed(control->m_hWnd));
  EXPECT_EQ(WindowRect(), (RECT{0, 0, 1920, 1080}));
  ExpectBrowserFitsClient();

  Call(L"ToggleMaximizeNormalWindow");
  EXPECT_FALSE(control->m_isMaximized);
  EXPECT_FALSE(IsZoomed(control->m_hWnd));
  EXPECT_EQ(WindowRect(), normal);
  ExpectBrowserFitsClient();

  // The page's second toggle is served while the first one's ShowWindow
  // waits for the window manager: it restores.
  hl::SetStateChangeHook([&] { Call(L"ToggleMaximizeNormalWindow"); });
  Call(L"ToggleMaximizeNormalWindow");
  EXPECT_FALSE(control->m_isMaximized);
  EXPECT_FALSE(IsZoomed(control->m_hWnd));
  EXPECT_EQ(WindowRect(), normal);
  ExpectBrowserFitsClient();

  // Minimising leaves the flag alone; the next toggle still maximises.
  Call(L"MinimizeWindow");
  EXPECT_TRUE(IsIconic(control->m_hWnd));
  EXPECT_FALSE(control->m_isMaximized);
  Call(L"ToggleMaximizeNormalWindow");
  EXPECT_TRUE(IsZoomed(control->m_hWnd));
  EXPECT_FALSE(IsIconic(control->m_hWnd));
  // The flag is still true from the maximise above and minimising does not clear it, so the next
  // toggle restores the normal window instead of maximising again.
  Call(L"MinimizeWindow");
  Call(L"ToggleMaximizeNormalWindow");
  EXPECT_FALSE(IsIconic(control->m_hWnd));
  EXPECT_FALSE(IsZoomed(control->m_hWnd));
  EXPECT_FALSE(control->m_isMaximized);
}

TEST_F(HostWindow, SetTitleTakesExactlyOneText) {
  CreateControl();
  EXPECT_EQ(Call(L"SetTitle", {std::wstring(L"Launcher")}), S_OK);
  const std::vector<ScriptValue> ignored[] = {
      {}, {std::wstring(L"a"), std::wstring(L"b")}, {12}, {hl::Null{}}};
  // The title set first doubles as the marker: an ignored call that cleared or replaced it would
  // show up in the comparison.
  for (const auto& args : ignored) {
    EXPECT_EQ(Call(L"SetTitle", args), S_OK);
    wchar_t title[32] = {};
    GetWindowTextW(control->m_hWnd, title, 32);
    EXPECT_STREQ(title, L"Launcher");
  }
}

TEST_F(HostWindow, DragAndResizePostAPressThatStartsTheSystemDrag) {
  struct Case {
    const wchar_t* method;
    std::vector<ScriptValue> args;
    int hitTest;
  };
  // DragWindow ignores its arguments. ResizeWindow takes a single number as the hit-test code
  // itself, 10 being HTLEFT, and uses the bottom right corner for no argument, two arguments or a
  // text.
  const Case cases[] = {{L"DragWindow", {}, HTCAPTION},
                        {L"DragWindow", {5}, HTCAPTION},
                        {L"ResizeWindow", {}, HTBOTTOMRIGHT},
                        {L"ResizeWindow", {10}, HTLEFT},
                        {L"ResizeWindow", {10, 11}, HTBOTTOMRIGHT},
                        {L"ResizeWindow", {std::wstring(L"10")}, HTBOTTOMRIGHT}};
  CreateControl();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.method, c.method + wcslen(c.method)));
    // Drag requests pile up over the cases, so each one is measured against the count before its
    // call.
    const size_t before = hl::DragRequests().size();
    EXPECT_EQ(Call(c.method, c.args), S_OK);
    // Posted, not sent: nothing happens until the loop dispatches it.
    EXPECT_EQ(hl::DragRequests().size(), before);
    MSG msg = {};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, control->m_hWnd);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_NCLBUTTONDOWN));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(c.hitTest));
    EXPECT_EQ(msg.lParam, 0);
    DispatchMessageW(&msg);
    ASSERT_EQ(hl::DragRequests().size(), before + 1);
    EXPECT_EQ(hl::DragRequests().back().hwnd, control->m_hWnd);
    EXPECT_EQ(hl::DragRequests().back().hitTest, c.hitTest);
  }
}

TEST_F(HostWindow, CloseRequestsAskThePageAndLeaveTheWindowOpen) {
  CreateControl();
  DefineCloseModal();
  // SendMessageW returns after the handler has run, so the counter can be read without pumping
  // messages.
  SendMessageW(control->m_hWnd, WM_CLOSE, 0, 0);
  SendMessageW(control->m_hWnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(closeRequests, 2);
  // The two arguments are dropped on the way: the page function still expects to be called with
  // none.
  EXPECT_EQ(Call(L"Close", {1, 2}), S_OK);
  EXPECT_EQ(closeRequests, 3);
  EXPECT_TRUE(IsWindow(control->m_hWnd));
}

// The shell's opener is a stand-in on PATH that records each address it
// is given, one per line.
class OpenerOnPath {
 public:
  OpenerOnPath() {
    std::string pattern = (std::filesystem::temp_directory_path() / "opener-XXXXXX").string();
    // mkdtemp fills in the X characters inside the string's own buffer, so pattern holds the real
    // directory name afterwards.
    dir_ = mkdtemp(pattern.data()) ? pattern : "";
    record_ = dir_ + "/opened";
    const std::string opener = dir_ + "/xdg-open";
    // The stream is a temporary and closes at the end of this statement, so the script is complete
    // on disk before it is made executable and run. It appends, so several openings would leave
    // several lines.
    std::ofstream(opener) << "#!/bin/sh\necho \"$1\" >> \"" << record_ << "\"\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    previousPath_ = path ? path : "";
    // The first match on PATH wins, so this directory has to precede the system ones.
    setenv("PATH", (dir_ + ":/usr/bin:/bin").c_str(), 1);
  }
  ~OpenerOnPath() {
    setenv("PATH", previousPath_.c_str(), 1);
    std::filesystem::remove_all(dir_);
  }
  // Gives an empty string while the record does not exist yet, which the waiting loop relies on.
  std::string Opened() const {
    std::ifstream in(record_);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::string dir_, record_, previousPath_;
};

TEST_F(HostWindow, SpawnBrowserWithoutAddressStillSucceeds) {
  CreateControl();
  OpenerOnPath opener;
  // Without exactly one text the shell call goes out with no file name,
  // which the shell refuses before anything starts.
  const std::vector<ScriptValue> withoutAddress[] = {{}, {3}, {std::wstring(L"a"), std::wstring(L"b")}};
  for (const auto& args : withoutAddress) {
    // Cleared in each round, so that the error read below comes from this call and not from the
    // previous one.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(Call(L"SpawnBrowser", args), S_OK);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  }
  // An address reaches the opener; it is the only one that ever did.
  EXPECT_EQ(Call(L"SpawnBrowser", {std::wstring(L"https://example.test/help")}), S_OK);
  // The opener runs as a separate process and may write after the call has returned, hence the
  // polling. The 20 seconds only bound a failing run; the loop ends as soon as something is
  // recorded.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (opener.Opened().empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(opener.Opened(), "https://example.test/help\n");
}

}  // namespace
