// The shared window core and COM basics the host stands on, on the headless
// backend: creation and destruction messages, geometry, the queue, BSTRs.
#include <atlbase.h>

#include <string>
#include <vector>

#include "host_test_support.h"

namespace {

// A window procedure is a plain function without access to the fixture, so its log and its answer
// to WM_CREATE are globals, which SetUp has to reset for each test.
std::vector<UINT> g_log;
LRESULT g_createAnswer = 0;

// Logs only the four creation and destruction messages, so that the tests can compare the whole
// log. The handle is not kept.
LRESULT CALLBACK LoggingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE || msg == WM_CREATE || msg == WM_DESTROY || msg == WM_NCDESTROY)
    g_log.push_back(msg);
  // These checks run for every window of the class, so each one must be made with the size and
  // title that Make uses. Returning here gives the test control over whether creation goes on (0)
  // or fails (-1).
  if (msg == WM_CREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    EXPECT_EQ(cs->cx, 300);
    EXPECT_EQ(cs->cy, 200);
    EXPECT_STREQ(cs->lpszName, L"title");
    return g_createAnswer;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class PlatformCore : public HostTest {
 protected:
  void SetUp() override {
    // The base class resets the headless state, so it must run before anything is set up here.
    HostTest::SetUp();
    g_log.clear();
    g_createAnswer = 0;
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = LoggingProc;
    wc.lpszClassName = L"PlatformCoreLogging";
    RegisterClassExW(&wc);
  }

  // The geometry tests reckon from this outer frame: left 10, top 20, width 300, height 200.
  HWND Make(DWORD style, HWND parent = nullptr) {
    return CreateWindowExW(0, L"PlatformCoreLogging", L"title", style, 10, 20, 300, 200, parent,
                           nullptr, nullptr, nullptr);
  }
};

TEST_F(PlatformCore, CreationAndDestructionMessagesInWindowsOrder) {
  HWND parent = Make(WS_CAPTION);
  HWND child = Make(WS_CHILD, parent);
  ASSERT_TRUE(parent && child);
  // Drops the creation messages of both windows, leaving only what the destruction sends.
  g_log.clear();
  // The log holds no handles, so the order alone tells the nesting. Finishing one window before
  // starting the other would give WM_DESTROY, WM_NCDESTROY twice over.
  EXPECT_TRUE(DestroyWindow(parent));
  // The window's WM_DESTROY first, the child destroyed completely, the
  // window's WM_NCDESTROY last.
  EXPECT_EQ(g_log, (std::vector<UINT>{WM_DESTROY, WM_DESTROY, WM_NCDESTROY, WM_NCDESTROY}));
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(DestroyWindow(parent));
}

TEST_F(PlatformCore, CreateAnswerMinusOneDestroysAndFails) {
  g_createAnswer = -1;
  EXPECT_EQ(Make(WS_CAPTION), nullptr);
  // The refused window still gets both destruction messages, so cleanup done in them also runs
  // when WM_CREATE fails.
  EXPECT_EQ(g_log, (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
}

TEST_F(PlatformCore, BackendFailureFailsCreationWithoutMessages) {
  hl::SetWindowCreationFails(true);
  EXPECT_EQ(Make(WS_CAPTION), nullptr);
  // Unlike a refused WM_CREATE, this failure comes before the window procedure is called at all.
  EXPECT_TRUE(g_log.empty());
  EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                            nullptr),
            nullptr);
}

TEST_F(PlatformCore, TopLevelGeometryIsTheOuterFrame) {
  HWND top = Make(WS_CAPTION);
  HWND child = Make(WS_CHILD, top);
  RECT r = {};
  GetWindowRect(top, &r);
  // Right and bottom are position plus size: 10 + 300 = 310 and 20 + 200 = 220.
  EXPECT_EQ(r, (RECT{10, 20, 310, 220}));
  GetClientRect(top, &r);
  const auto f = hl::kCaptionFrame;
  EXPECT_EQ(r, (RECT{0, 0, 300 - f.left - f.right, 200 - f.top - f.bottom}));
  // A child's rectangle lies in its parent's client area.
  GetWindowRect(child, &r);
  // The left edge adds the parent's 10, its frame and the child's own 10. The child has no frame
  // to take off, so its full 300 by 200 follows from there.
  EXPECT_EQ(r, (RECT{10 + f.left + 10, 20 + f.top + 20, 10 + f.left + 310, 20 + f.top + 220}));
  GetWindowRect(GetDesktopWindow(), &r);
  EXPECT_EQ(r, (RECT{0, 0, 1920, 1080}));
  // A window without a caption has no frame.
  HWND popup = Make(WS_POPUP);
  GetClientRect(popup, &r);
  EXPECT_EQ(r, (RECT{0, 0, 300, 200}));
}

TEST_F(PlatformCore, LayeredAttributesNeedTheLayeredStyle) {
  HWND w = Make(WS_CAPTION);
  EXPECT_FALSE(SetLayeredWindowAttributes(w, 0, 10, LWA_ALPHA));
  SetWindowLongW(w, GWL_EXSTYLE, WS_EX_LAYERED);
  // The same call as above now succeeds, so the style alone made the difference. The read below
  // passes null for the values it does not need.
  EXPECT_TRUE(SetLayeredWindowAttributes(w, 0, 10, LWA_ALPHA));
  BYTE alpha = 0;
  EXPECT_TRUE(GetLayeredWindowAttributes(w, nullptr, &alpha, nullptr));
  EXPECT_EQ(alpha, 10);
}

TEST_F(PlatformCore, ShowWindowReportsThePreviousVisibility) {
  HWND w = Make(WS_CAPTION);
  // The result is the earlier state and not success: false here means that the window was hidden
  // before.
  EXPECT_FALSE(ShowWindow(w, SW_SHOW));
  EXPECT_TRUE(ShowWindow(w, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(w));
  HWND child = Make(WS_CHILD | WS_VISIBLE, w);
  // The style bit is the child's own and stays set, while IsWindowVisible also asks the parents.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE)) & WS_VISIBLE,
            static_cast<DWORD>(WS_VISIBLE));
  EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden
}

// From a shown, maximised window: what each command leaves.
TEST_F(PlatformCore, ShowCommandsSetVisibilityAndState) {
  struct Case {
    int command;
    bool visible, iconic, zoomed;
  };
  const Case cases[] = {
      {SW_HIDE, false, false, true},           {SW_SHOWNORMAL, true, false, false},
      {SW_RESTORE, true, false, false},        {SW_SHOWDEFAULT, true, false, false},
      {SW_SHOWMINIMIZED, true, true, false},   {SW_MINIMIZE, true, true, false},
      {SW_SHOWMINNOACTIVE, true, true, false}, {SW_FORCEMINIMIZE, true, true, false},
      {SW_SHOWMAXIMIZED, true, false, true},   {SW_SHOW, true, false, true},
      {SW_SHOWNA, true, false, true},          {SW_SHOWNOACTIVATE, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    HWND w = Make(WS_CAPTION);
    ShowWindow(w, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(ShowWindow(w, c.command));
    EXPECT_EQ(IsWindowVisible(w) != FALSE, c.visible);
    EXPECT_EQ(IsIconic(w) != FALSE, c.iconic);
    EXPECT_EQ(IsZoomed(w) != FALSE, c.zoomed);
    DestroyWindow(w);
  }
  // Not a command: nothing changes.
  HWND w = Make(WS_CAPTION);
  ShowWindow(w, SW_SHOWMAXIMIZED);
  SetLastError(0);
  EXPECT_TRUE(ShowWindow(w, SW_FORCEMINIMIZE + 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_TRUE(IsZoomed(w));
}

TEST_F(PlatformCore, QueueOrderQuitAndClose) {
  HWND w = Make(WS_CAPTION);
  PostMessageW(w, WM_USER, 1, 0);
  PostQuitMessage(-1);
  PostMessageW(w, WM_USER, 2, 0);
  MSG msg = {};
  // GetMessageW has three answers: 1 for a message, 0 for the quit, -1 for an error. A loop that
  // only tests for nonzero would take the error for a message.
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), 1);
  EXPECT_EQ(msg.wParam, 1u);
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), 0);
  // wParam is unsigned, so the exit code needs the cast to come back as -1.
  EXPECT_EQ(static_cast<int>(msg.wParam), -1);
  // The message posted after the quit is still there: a quit ends a loop but does not empty the
  // queue.
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), 1);
  // Empty, and the backend can bring nothing: an error, not a hang.
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), -1);
  // DefWindowProcW closes by destroying.
  SendMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_FALSE(PostMessageW(w, WM_USER, 0, 0));
}

TEST_F(PlatformCore, RegisteredMessagesAndClasses) {
  const UINT a = RegisterWindowMessageW(L"PlatformCoreMessage");
  EXPECT_GE(a, 0xC000u);
  // Names are compared without regard to case, so both spellings share one number.
  EXPECT_EQ(RegisterWindowMessageW(L"platformcoremessage"), a);
  EXPECT_NE(RegisterWindowMessageW(L"PlatformCoreOther"), a);
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = LoggingProc;
  wc.lpszClassName = L"PlatformCoreLogging";
  // SetUp has already registered this name, so the second attempt returns 0.
  EXPECT_EQ(RegisterClassExW(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  ASSERT_TRUE(ATL::AtlAxWinInit());
  WNDCLASSEXW info = {};
  info.cbSize = sizeof(info);
  EXPECT_TRUE(GetClassInfoExW(nullptr, L"AtlAxWin140", &info));
  EXPECT_TRUE(GetClassInfoExW(nullptr, L"AtlAxWinLic140", &info));
}

TEST(PlatformCom, BstrAndVariants) {
  // The NUL in the middle shows that the length comes from the stored prefix and not from a search
  // for the end.
  BSTR text = SysAllocStringLen(L"a\0b", 3);
  EXPECT_EQ(SysStringLen(text), 3u);
  EXPECT_EQ(text[3], L'\0');
  // The prefix counts bytes, not characters, and sits in the four bytes before the text. Stepping
  // back by one OLECHAR reaches it only where OLECHAR is four bytes wide; it then holds 12, and 12
  // / 4 = 3.
  EXPECT_EQ(*reinterpret_cast<uint32_t*>(text - 1) / sizeof(OLECHAR), 3u);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);

  VARIANT source, copy;
  VariantInit(&source);
  VariantInit(&copy);
  source.vt = VT_BSTR;
  source.bstrVal = text;
  ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
  // The copy has a string of its own, so each VARIANT must be cleared.
  EXPECT_NE(copy.bstrVal, text);
  EXPECT_EQ(std::wstring(copy.bstrVal, 3), std::wstring(L"a\0b", 3));
  EXPECT_EQ(VariantClear(&copy), S_OK);
  EXPECT_EQ(copy.vt, VT_EMPTY);
  // Frees `text` as well, which `source` has owned since the assignment above.
  VariantClear(&source);

  EXPECT_EQ(OleInitialize(nullptr), S_OK);
  // S_FALSE still counts as a success and needs its own OleUninitialize, hence the two calls
  // below.
  EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
  OleUninitialize();
  OleUninitialize();
  EXPECT_EQ(hl::OleInitializeCount(), 0);
}

TEST(PlatformCom, AnsiCodePageIsWindows1252) {
  const char bytes[] = "A\x80\xE9\x81";
  wchar_t wide[5] = {};
  // With length -1 the terminating NUL is converted and counted too, so four characters give 5.
  // Byte 0x80 becomes the euro sign, U+20AC, while 0x81 passes through with its value unchanged.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, bytes, -1, wide, 5), 5);
  EXPECT_EQ(std::wstring(wide), (std::wstring{L'A', 0x20AC, 0xE9, 0x81}));
  char back[5] = {};
  BOOL usedDefault = FALSE;
  const wchar_t units[] = {0x20AC, 0x0141, 0};
  // U+0141 has no place in this code page, so it becomes a question mark and sets usedDefault. Two
  // characters and the NUL make 3.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, units, -1, back, 5, nullptr, &usedDefault), 3);
  EXPECT_STREQ(back, "\x80?");
  EXPECT_TRUE(usedDefault);
}

}  // namespace
