// HtmlControl itself in a real window on the test page, under Xvfb with
// xfwm4: the page's window operations as X shows their outcome. Each test
// is a process of its own.
#include <windows.h>

#include <gtest/gtest.h>
// After GoogleTest: Xlib's macros (None, Bool) would clash with its names.
#include <gdk/gdkx.h>

#include <functional>
#include <string>
#include <vector>

#include "HtmlControl.h"
#include "gtk_display_support.h"
#include "native_window.h"
#include "window_core.h"

// The launcher's actions belong to the launcher; the test page never calls them.
void HtmlControl::Quit(DISPPARAMS*, VARIANT*) {}
void HtmlControl::LaunchVeltro(DISPPARAMS*, VARIANT*) {}
void HtmlControl::UILog(DISPPARAMS*, VARIANT*) {}

namespace {

using gtk_display::ReadXWindow;
using gtk_display::RunCommand;
using gtk_display::WaitForGtk;

// The host on the test page, with the page's Record(tag, ...) added.
class PageHost : public HtmlControl {
 public:
  PageHost() : HtmlControl(L"index.html") { RegisterMethod(L"Record", &PageHost::Record, false); }

  using HtmlControl::m_browserHost;
  using HtmlControl::m_isMaximized;

  // Runs inside the page's Record call, before it returns to the page.
  std::function<void(const std::wstring& tag)> onRecord;

  bool Recorded(const std::wstring& tag) const {
    for (const std::wstring& t : m_tags)
      if (t == tag) return true;
    return false;
  }

 private:
  void Record(DISPPARAMS* params, VARIANT*) {
    const VARIANT& tag = params->rgvarg[params->cArgs - 1];
    if (params->cArgs > 0 && tag.vt == VT_BSTR) m_tags.emplace_back(tag.bstrVal);
    if (onRecord && !m_tags.empty()) onRecord(m_tags.back());
    PostMessageW(m_hWnd, gtk_display::kWakeMessage, 0, 0);
  }

  std::vector<std::wstring> m_tags;
};

// Whether the window manager's size loop has taken the pointer: our
// windows lose it while the button is still held (xfwm4 moves it into a
// window of its own, so the crossing is an ordinary one).
struct PointerTakenWatch {
  bool taken = false;

  PointerTakenWatch() {
    gdk_event_handler_set(
        +[](GdkEvent* event, gpointer data) {
          if (event->type == GDK_LEAVE_NOTIFY && (event->crossing.state & GDK_BUTTON1_MASK))
            static_cast<PointerTakenWatch*>(data)->taken = true;
          gtk_main_do_event(event);
        },
        this, nullptr);
  }
  ~PointerTakenWatch() {
    gdk_event_handler_set(+[](GdkEvent* event, gpointer) { gtk_main_do_event(event); }, nullptr,
                          nullptr);
  }
};

class GtkHostWindowTest : public ::testing::Test {
 protected:
  static constexpr RECT kNormal = {569, 424, 569 + 782, 424 + 232};

  void SetUp() override {
    RECT none = {0, 0, 0, 0};
    ASSERT_NE(m_host.Create(nullptr, none, L"", WS_CAPTION | WS_SYSMENU, 0), nullptr);
    ASSERT_TRUE(Pump([&] { return m_host.Recorded(L"shown"); }))
        << "the page never reported itself shown";
    ASSERT_TRUE(WaitForGtk([&] { return gtk_widget_get_mapped(Native()->outer.get()); }));
    ASSERT_TRUE(SettlesAt(false, kNormal)) << m_x.outer;
  }

  void TearDown() override {
    if (m_host.m_hWnd) m_host.DestroyWindow();
  }

  platform::gtk::NativeWindow* Native() {
    return static_cast<platform::gtk::NativeWindow*>(
        platform::FindWindowRecord(m_host.m_hWnd)->native);
  }
  unsigned long Xid() { return gdk_x11_window_get_xid(gtk_widget_get_window(Native()->outer.get())); }

  bool Pump(const std::function<bool()>& done) {
    return gtk_display::PumpUntil(m_host.m_hWnd, done, &m_taken);
  }

  // Waits until X shows that state and outer rectangle (the window manager
  // has answered); the deadline only bounds a wrong answer. m_x keeps the
  // last reading for the failure message.
  bool SettlesAt(bool maximized, const RECT& outer) {
    return WaitForGtk([&] {
      m_x = ReadXWindow(Xid());
      return m_x.maximized == maximized && m_x.outer == outer;
    });
  }

  // The page's cases.RunCase(name[, argument]); waits until it is done.
  void RunCase(const wchar_t* name, const VARIANT* argument = nullptr) {
    VARIANT args[2];
    UINT count = 0;
    if (argument) args[count++] = *argument;
    args[count].vt = VT_BSTR;
    args[count++].bstrVal = SysAllocString(name);
    DISPPARAMS params = {args, nullptr, count, 0};
    ASSERT_EQ(m_host.CallJScript(L"RunCase", &params, nullptr), S_OK);
    SysFreeString(args[count - 1].bstrVal);
    ASSERT_TRUE(Pump([&] { return m_host.Recorded(L"done"); }));
  }

  RECT WindowRect() {
    RECT r = {};
    GetWindowRect(m_host.m_hWnd, &r);
    return r;
  }

  void ExpectBrowserFitsClient() {
    RECT client = {}, browser = {};
    GetClientRect(m_host.m_hWnd, &client);
    GetClientRect(m_host.m_browserHost, &browser);
    EXPECT_EQ(browser, client);
  }

  PageHost m_host;
  std::vector<MSG> m_taken;  // every message the loop took
  gtk_display::XWindowView m_x;
};

TEST_F(GtkHostWindowTest, TwoTogglesInARowMaximiseThenRestoreTheRectangle) {
  // The window manager answers only once the page's last call has arrived:
  // the second toggle is served while the first still waits.
  gtk_display::WindowManagerPause pause;
  ASSERT_TRUE(pause.Paused());
  m_host.onRecord = [&](const std::wstring& tag) {
    if (tag == L"done") pause.Resume();
  };
  RunCase(L"toggleTwice");
  EXPECT_FALSE(m_host.m_isMaximized);
  EXPECT_TRUE(SettlesAt(false, kNormal)) << m_x.outer << " maximised " << m_x.maximized;
  EXPECT_FALSE(IsZoomed(m_host.m_hWnd));
  EXPECT_EQ(WindowRect(), kNormal);
  ExpectBrowserFitsClient();
  EXPECT_FALSE(m_x.hasResizeFunction) << "the hints offer moving and closing only again";
}

TEST_F(GtkHostWindowTest, EachToggleWaitsForTheWindowManager) {
  RunCase(L"toggle");
  EXPECT_TRUE(m_host.m_isMaximized);
  EXPECT_TRUE(IsZoomed(m_host.m_hWnd));
  EXPECT_EQ(WindowRect(), (RECT{0, 0, 1920, 1080}));
  EXPECT_TRUE(SettlesAt(true, RECT{0, 0, 1920, 1080})) << m_x.outer;
  ExpectBrowserFitsClient();

  RunCase(L"toggle");
  EXPECT_FALSE(m_host.m_isMaximized);
  EXPECT_EQ(WindowRect(), kNormal) << "restored to the rectangle from before";
  EXPECT_TRUE(SettlesAt(false, kNormal)) << m_x.outer << " maximised " << m_x.maximized;
  ExpectBrowserFitsClient();
}

// A press on the page, ResizeWindow from its handler, a drag and a release:
// the window manager sizes the window from the frame part the code names.
TEST_F(GtkHostWindowTest, ResizeWindowSizesFromTheNamedFramePart) {
  struct Case {
    const char* label;
    int code;  // 0: no argument
    int dx, dy;
    RECT grow;  // added to the rectangle before
  };
  const Case cases[] = {
      {"no argument: bottom-right corner", 0, 80, 60, {0, 0, 80, 60}},
      {"HTLEFT: left edge only", HTLEFT, -80, 60, {-80, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const RECT before = ReadXWindow(Xid()).outer;
    const RECT expected = {before.left + c.grow.left, before.top + c.grow.top,
                           before.right + c.grow.right, before.bottom + c.grow.bottom};
    m_taken.clear();
    PointerTakenWatch watch;
    RunCommand("xdotool mousemove " + std::to_string((before.left + before.right) / 2) + " " +
               std::to_string((before.top + before.bottom) / 2) + " mousedown 1");
    VARIANT code;
    code.vt = VT_I4;
    code.lVal = c.code;
    RunCase(L"resize", c.code ? &code : nullptr);
    ASSERT_TRUE(Pump([&] {
      for (const MSG& m : m_taken)
        if (m.message == WM_NCLBUTTONDOWN) return true;
      return false;
    }));
    ASSERT_TRUE(WaitForGtk([&] { return watch.taken; })) << "the window manager took the pointer";
    RunCommand("xdotool mousemove_relative -- " + std::to_string(c.dx) + " " + std::to_string(c.dy));
    const bool sized = SettlesAt(false, expected);
    RunCommand("xdotool mouseup 1");
    EXPECT_TRUE(sized) << "X shows " << m_x.outer << ", expected " << expected;
    EXPECT_TRUE(WaitForGtk([&] {
      m_x = ReadXWindow(Xid());
      return !m_x.hasResizeFunction;
    })) << "after the drag the hints offer moving and closing only again";
    EXPECT_EQ(WindowRect(), expected);
    ExpectBrowserFitsClient();
  }
}

}  // namespace
