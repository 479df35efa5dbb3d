// The GTK backend in a real X session: a test page served through res: in a
// real window, driven through the platform layer's Windows calls. Run under
// run-under-x.sh (Xvfb with xfwm4); each test is a process of its own.
#include <windows.h>

#include <atlhost.h>
#include <exdisp.h>
#include <mshtml.h>

#include <gtest/gtest.h>
// After GoogleTest: Xlib's macros (None, Bool) would clash with its names.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gtk_display_support.h"
#include "native_window.h"
#include "text.h"
#include "window_core.h"

namespace {

using gtk_display::kWakeMessage;
using gtk_display::RunCommand;
using gtk_display::WaitForGtk;

// One recorded call. Copying a Call copies the VARIANT bits but not the strings behind them, so
// just one copy may be cleared: the one in RecordingExternal::calls.
struct Call {
  std::wstring name;
  std::vector<VARIANT> args;  // script order
};

// Takes the length from the BSTR, so embedded nulls survive. Any other type gives an empty string,
// so a test that expects an empty text has to check `vt` as well.
std::wstring Text(const VARIANT& v) {
  return v.vt == VT_BSTR && v.bstrVal ? std::wstring(v.bstrVal, SysStringLen(v.bstrVal)) : L"";
}

// The page's external object: records every call, and serves the few
// methods the page uses. Lives on the test's stack; no reference counting.
class RecordingExternal final : public IDispatch {
 public:
  HWND window = nullptr;   // the top-level window SetTitle and Show act on
  HWND host = nullptr;     // the control host child
  std::vector<Call> calls;
  // Close asks the page, as the host's close request does.
  std::function<void()> close;
  int depth = 0;      // calls running now, one inside the other
  int maxDepth = 0;

  // The recorded arguments are deep copies made in Invoke, and this is where they are freed.
  ~RecordingExternal() {
    for (Call& c : calls)
      for (VARIANT& v : c.args) VariantClear(&v);
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IUnknown || riid == IID_IDispatch) {
      *object = this;
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // The constant count means that a Release never deletes the object. Its owner must keep it alive
  // for as long as the control may call it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }

  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* ids) override {
    for (size_t k = 0; k < kMethods.size(); ++k) {
      if (kMethods[k] == names[0]) {
        // The id is the method's index in kMethods plus 100, so Record at index 2 gets 102. Invoke
        // reverses this. The comparison is case-sensitive and looks at the first name only.
        ids[0] = static_cast<DISPID>(100 + k);
        return S_OK;
      }
    }
    ids[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }

  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO*, UINT*) override {
    // Relies on an id handed out by GetIDsOfNames; at() throws for anything outside the table.
    const std::wstring name = kMethods.at(static_cast<size_t>(id - 100));
    Call call{name, {}};
    for (UINT k = 0; k < params->cArgs; ++k) {
      VARIANT copy;
      VariantInit(&copy);
      // DISPPARAMS holds arguments last to first, so the copy runs backwards to restore script
      // order. For Show(782, 232), rgvarg[0] is 232 and rgvarg[1] is 782.
      VariantCopy(&copy, &params->rgvarg[params->cArgs - 1 - k]);
      call.args.push_back(copy);
    }
    // Recorded before the method acts, so a Close comes ahead of the calls the page makes from
    // inside it. The local `call` clears nothing, which leaves the arguments to the list.
    calls.push_back(call);
    // Keeps an index and not a pointer, since the vector moves its elements as it grows. A later
    // call with the same tag replaces the index.
    if (name == L"Record" && !call.args.empty()) m_lastRecord[Text(call.args[0])] = calls.size() - 1;
    // Gives the message loop something to wake for, so that a waiting PumpUntil can test its
    // condition again.
    PostMessageW(window, kWakeMessage, 0, 0);
    if (name == L"SetTitle" && params->cArgs == 1) {
      SetWindowTextW(window, params->rgvarg[0].bstrVal);
    } else if (name == L"Show" && params->cArgs == 2) {
      Show(params->rgvarg[1].lVal, params->rgvarg[0].lVal);
    } else if (name == L"Echo" && params->cArgs >= 1 && result) {
      VariantCopy(result, &params->rgvarg[params->cArgs - 1]);
    } else if (name == L"Fail") {
      // The call is on record by now, so a test can tell a method that failed from a name that was
      // never found.
      return E_FAIL;
    } else if (name == L"Close" && close) {
      // Counts this level before close() runs, because close() may pump further calls into Invoke.
      // Two Close calls, one inside the other, make maxDepth 2.
      maxDepth = std::max(maxDepth, ++depth);
      close();
      --depth;
    }
    return S_OK;
  }

  // Gives the first call of that name, whereas Recorded gives the latest one for a tag.
  const Call* Find(const std::wstring& name) const {
    for (const Call& c : calls)
      if (c.name == name) return &c;
    return nullptr;
  }
  // The last external.Record(tag, ...) of the page.
  const Call* Recorded(const std::wstring& tag) const {
    // The pointer leads into `calls` and is good only until the next call is recorded. Look it up
    // again after pumping messages.
    auto it = m_lastRecord.find(tag);
    return it == m_lastRecord.end() ? nullptr : &calls[it->second];
  }

 private:
  // Centred on the desktop, outer size as given; the browser fills the client.
  void Show(int width, int height) {
    // On a 1920 by 1080 desktop, 782 by 232 is placed at x = (1920 - 782) / 2 = 569 and y = (1080
    // - 232) / 2 = 424. The geometry tests expect these numbers.
    RECT desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    MoveWindow(window, (desktop.left + desktop.right - width) / 2,
               (desktop.top + desktop.bottom - height) / 2, width, height, TRUE);
    RECT client;
    // Has to follow the move, as the client size comes from the new outer size less the frame.
    GetClientRect(window, &client);
    MoveWindow(host, 0, 0, client.right, client.bottom, TRUE);
    ShowWindow(window, SW_SHOW);
  }

  std::map<std::wstring, size_t> m_lastRecord;  // tag -> index in calls
  // The order fixes the dispatch ids, and Invoke acts by name, so a new method needs an entry here
  // and a branch there.
  const std::vector<std::wstring> kMethods = {L"SetTitle", L"Show", L"Record", L"Echo", L"Fail", L"Close"};
};

// What TestWindowProc has seen. Nothing resets it between tests, which works because each test has
// its own process. Messages sent straight to the window procedure show up here, not in the
// fixture's m_queued.
struct WindowLog {
  std::vector<MSG> messages;
  std::function<void()> onClose;
} g_log;

LRESULT CALLBACK TestWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CLOSE:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_SIZING:
      g_log.messages.push_back({hwnd, msg, wParam, lParam, 0, {0, 0}});
      PostMessageW(hwnd, kWakeMessage, 0, 0);  // sent, not queued: wake the loop
      if (msg == WM_CLOSE && g_log.onClose) g_log.onClose();
      return 0;  // a closed window stays: the page is asked instead
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

// Reads the number after a label, so "Width: 774" gives 774. A missing label gives -99999, which
// no expected geometry matches, so the check fails and prints the tool's output.
long Field(const std::string& text, const std::string& label) {
  const size_t at = text.find(label);
  return at == std::string::npos ? -99999 : std::stol(text.substr(at + label.size()));
}

// The live web processes of this process's views: its children named so.
std::vector<pid_t> WebProcessIds() {
  std::vector<pid_t> ids;
  DIR* proc = opendir("/proc");
  if (!proc) return ids;
  while (dirent* entry = readdir(proc)) {
    // Entries of /proc that are not processes have names without a leading number; atoi turns them
    // into 0 and they are skipped.
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    std::getline(stat, line);
    // pid (comm) state ppid ...; comm may hold blanks, so read from its end.
    const size_t close = line.rfind(')');
    // The kernel keeps only 15 characters of a process name, hence the missing last "s". A process
    // that ended since readdir leaves the line empty and is skipped here too.
    if (close == std::string::npos || line.find("(WebKitWebProces)") == std::string::npos) continue;
    char state = 0;
    long ppid = 0;
    // A killed child stays listed as a zombie until it is reaped. Leaving out state Z keeps it
    // from being counted as live.
    if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &ppid) == 2 && ppid == getpid() &&
        state != 'Z')
      ids.push_back(pid);
  }
  closedir(proc);
  return ids;
}

// Builds a top-level window with a browser control as its child and loads the test page into it.
// Tests then start a page case with RunCase or call a page function with CallPage, pump messages
// until the page has reported, and compare what m_external, g_log and m_queued collected.
class GtkBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ATL::AtlAxWinInit());
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = TestWindowProc;
    wc.lpszClassName = L"GtkBrowserTestWindow";
    RegisterClassExW(&wc);
    // Created with no size and not shown. The page gives it both through external.Show.
    m_window = CreateWindowExW(0, L"GtkBrowserTestWindow", L"", WS_CAPTION | WS_SYSMENU, 0, 0, 0, 0,
                               nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(m_window, nullptr);
    RECT client;
    GetClientRect(m_window, &client);
    m_host = CreateWindowExW(0, L"AtlAxWin140", L"", WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                             client.bottom, m_window, nullptr, nullptr, nullptr);
    ASSERT_NE(m_host, nullptr);
    // The handles must be in place before the page loads, because its first calls to SetTitle and
    // Show use them.
    m_external.window = m_window;
    m_external.host = m_host;
    ATL::CAxWindow host(m_host);
    // Set before CreateControlEx starts the page, so that external is there for the page's
    // earliest script.
    ASSERT_EQ(host.SetExternalDispatch(&m_external), S_OK);
    wchar_t module[MAX_PATH];
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    const std::wstring url = std::wstring(L"res://") + module + L"/index.html";
    ASSERT_EQ(host.CreateControlEx(url.c_str()), S_OK);
    SetFocus(m_host);
    ASSERT_TRUE(PumpUntil([&] { return m_external.Recorded(L"shown") != nullptr; }))
        << "the page never reported itself shown";
    // The page's report only proves that its script ran. The tests ask X about the window, so it
    // must be mapped as well.
    ASSERT_TRUE(WaitForGtk([&] { return gtk_widget_get_mapped(Native()->outer.get()); }));
  }

  void TearDown() override {
    // Destroys the control while m_external still exists, since the host was given its plain
    // address. The test may have destroyed the window itself.
    if (IsWindow(m_window)) DestroyWindow(m_window);
  }

  platform::gtk::NativeWindow* Native() {
    // Needs a live window: without a record there is nothing to read `native` from.
    return static_cast<platform::gtk::NativeWindow*>(platform::FindWindowRecord(m_window)->native);
  }
  unsigned long Xid() { return gdk_x11_window_get_xid(gtk_widget_get_window(Native()->outer.get())); }
  RECT WindowRect() {
    RECT r = {};
    GetWindowRect(m_window, &r);
    return r;
  }

  // Runs the thread's message loop until `done` or a time limit passes.
  bool PumpUntil(const std::function<bool()>& done, guint limitMs = 15000) {
    // Each message the loop takes is also added to m_queued, where it stays for later checks.
    return gtk_display::PumpUntil(m_window, done, &m_queued, limitMs);
  }

  // A page function by name: get_Document, get_Script, GetIDsOfNames, Invoke.
  HRESULT CallPage(const wchar_t* name, std::vector<VARIANT> args, VARIANT* result) {
    // Goes from the host to the browser, its document, the script object and the function's id,
    // and returns the first failure on the way. An unknown name therefore ends at GetIDsOfNames
    // and nothing is invoked.
    ATL::CAxWindow host(m_host);
    ATL::CComPtr<IWebBrowser2> browser;
    HRESULT hr = host.QueryControl(IID_IWebBrowser2, reinterpret_cast<void**>(&browser));
    if (FAILED(hr)) return hr;
    ATL::CComPtr<IDispatch> document;
    if (FAILED(hr = browser->get_Document(&document))) return hr;
    ATL::CComPtr<IHTMLDocument2> html;
    if (FAILED(hr = document->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&html)))) return hr;
    ATL::CComPtr<IDispatch> script;
    if (FAILED(hr = html->get_Script(&script))) return hr;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = 0;
    if (FAILED(hr = script->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id))) return hr;
    // Callers pass arguments in script order and DISPPARAMS wants them last first, so {20, 1.5}
    // goes out as {1.5, 20}. These are shallow copies; the caller still clears its own.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params = {reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    return script->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD, &params, result,
                          nullptr, nullptr);
  }

  size_t CountRecorded(const std::wstring& tag) const {
    // Counts all reports with the tag, for tests where Recorded's latest one cannot tell a repeat
    // from the first.
    size_t n = 0;
    for (const Call& c : m_external.calls)
      if (c.name == L"Record" && !c.args.empty() && Text(c.args[0]) == tag) ++n;
    return n;
  }

  // A WM_CLOSE posted to the top-level window: its run is asked to end.
  bool ClosePosted() const {
    // m_queued only grows, so an earlier WM_CLOSE keeps this true until the test clears the list.
    for (const MSG& m : m_queued)
      if (m.message == WM_CLOSE && m.hwnd == m_window) return true;
    return false;
  }

  void RunCase(const wchar_t* name, guint limitMs = 15000) {
    VARIANT arg;
    arg.vt = VT_BSTR;
    arg.bstrVal = SysAllocString(name);
    // A failed ASSERT leaves this function but not the test that called it, so callers still have
    // to check for null before they use a record.
    ASSERT_EQ(CallPage(L"RunCase", {arg}, nullptr), S_OK);
    VariantClear(&arg);
    ASSERT_TRUE(PumpUntil([&] { return m_external.Recorded(L"done") != nullptr; }, limitMs));
  }

  HWND m_window = nullptr;
  HWND m_host = nullptr;
  RecordingExternal m_external;
  // Pointers into this list do not survive further pumping, as it may be reallocated.
  std::vector<MSG> m_queued;  // every message the loop took
};

TEST_F(GtkBrowserTest, PageSetsTitleAndShowsCentredOuterFrame) {
  const std::string id = std::to_string(Xid());
  EXPECT_EQ(RunCommand("xdotool getwindowname " + id), "Gtk backend test\n");
  // The client window's geometry and the frame the window manager put
  // around it, both as X reports them.
  const std::string info = RunCommand("xwininfo -id " + id);
  const std::string extents = RunCommand("xprop -id " + id + " _NET_FRAME_EXTENTS");
  long left = 0, right = 0, top = 0, bottom = 0;
  // The property lists left, right, top, bottom, which is not the order of FrameExtents.
  ASSERT_EQ(std::sscanf(extents.c_str(), "_NET_FRAME_EXTENTS(CARDINAL) = %ld, %ld, %ld, %ld", &left,
                        &right, &top, &bottom),
            4)
      << extents;
  // X reports the client window alone, so the frame is added to the size and taken off the
  // position to get the outer rectangle that Show asked for.
  EXPECT_EQ(Field(info, "Width: ") + left + right, 782) << info << extents;
  EXPECT_EQ(Field(info, "Height: ") + top + bottom, 232) << info << extents;
  EXPECT_EQ(Field(info, "Absolute upper-left X: ") - left, 569) << info << extents;
  EXPECT_EQ(Field(info, "Absolute upper-left Y: ") - top, 424) << info << extents;
  // The platform's own view agrees, and the browser fills the client area.
  RECT outer, client, host;
  GetWindowRect(m_window, &outer);
  GetClientRect(m_window, &client);
  GetWindowRect(m_host, &host);
  EXPECT_EQ(outer.right - outer.left, 782);
  EXPECT_EQ(outer.bottom - outer.top, 232);
  // The client must be lower than the outer 232, which shows that the frame was really taken into
  // account.
  EXPECT_LT(client.bottom, 232) << "the frame's share is the window manager's";
  EXPECT_EQ(host.right - host.left, client.right);
  EXPECT_EQ(host.bottom - host.top, client.bottom);
}

TEST_F(GtkBrowserTest, WindowManagerCloseSendsWmCloseAndPageCloseFunctionRuns) {
  VARIANT pageAnswer;
  VariantInit(&pageAnswer);
  HRESULT pageStatus = E_FAIL;
  // Calls back into the page while WM_CLOSE is still being handled, which is the nesting this test
  // is about. The function holds references to locals, so it must not outlive the test body.
  g_log.onClose = [&] {
    VariantClear(&pageAnswer);
    pageStatus = CallPage(L"DisplayCloseModal", {}, &pageAnswer);
  };
  // The close request a caption button sends: _NET_CLOSE_WINDOW to the root.
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = Xid();
  event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = CurrentTime;
  event.xclient.data.l[1] = 2;  // from a pager or the user
  // A window manager receives such requests through the root window with these two masks; sent to
  // the window itself, the event would not reach it.
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display);
  XCloseDisplay(display);

  ASSERT_TRUE(PumpUntil([&] { return m_external.Recorded(L"close") != nullptr; }));
  // One request must arrive as one WM_CLOSE, with no key or sizing message logged beside it.
  ASSERT_EQ(g_log.messages.size(), 1u);
  EXPECT_EQ(g_log.messages[0].message, static_cast<UINT>(WM_CLOSE));
  EXPECT_EQ(pageStatus, S_OK);
  EXPECT_EQ(Text(pageAnswer), L"shown");
  // The page's call on external ran inside the host's call of the page.
  EXPECT_EQ(m_external.Recorded(L"close")->args.at(1).lVal, 1);
  // TestWindowProc answers WM_CLOSE itself, so DefWindowProcW never gets to destroy the window.
  EXPECT_TRUE(IsWindow(m_window));
  VariantClear(&pageAnswer);
  // g_log outlives this body, and the function refers to its locals.
  g_log.onClose = nullptr;
}

TEST_F(GtkBrowserTest, HostCallsPageFunctionsByName) {
  VARIANT a, b, result;
  a.vt = VT_I4;
  a.lVal = 20;
  b.vt = VT_R8;
  b.dblVal = 1.5;
  VariantInit(&result);
  EXPECT_EQ(CallPage(L"Twice", {a, b}, &result), S_OK);
  EXPECT_EQ(result.vt, VT_R8);
  // 41.5 is 2 * 20 + 1.5. Taken the other way round, 2 * 1.5 + 20 would be 23, so the value also
  // tells whether the arguments kept their order.
  EXPECT_EQ(result.dblVal, 41.5);
  VariantClear(&result);
  EXPECT_EQ(CallPage(L"NoSuchFunction", {}, &result), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(CallPage(L"closeRequests", {}, &result), DISP_E_UNKNOWNNAME) << "not a function";
}

TEST_F(GtkBrowserTest, ExternalCallsArriveInOrderWithVariantTypes) {
  RunCase(L"types");
  const Call* types = m_external.Recorded(L"types");
  ASSERT_NE(types, nullptr);
  // The tag is itself the first argument, so these are eight values after it.
  ASSERT_EQ(types->args.size(), 9u);
  struct Expected {
    VARTYPE vt;
    double number;
    const wchar_t* text;
  };
  // 3000000000 lies above the largest 32-bit signed integer, 2147483647, so it has to arrive as
  // VT_R8 although it is whole.
  const Expected expected[] = {
      {VT_BSTR, 0, L"types"}, {VT_I4, 7, nullptr},   {VT_R8, 2.5, nullptr},
      {VT_BSTR, 0, L"text"},  {VT_BOOL, -1, nullptr}, {VT_NULL, 0, nullptr},
      {VT_EMPTY, 0, nullptr}, {VT_I4, -3, nullptr},  {VT_R8, 3000000000.0, nullptr},
  };
  for (size_t k = 0; k < std::size(expected); ++k) {
    const VARIANT& v = types->args[k];
    EXPECT_EQ(v.vt, expected[k].vt) << "argument " << k;
    if (v.vt == VT_I4) {
      EXPECT_EQ(v.lVal, expected[k].number);
    } else if (v.vt == VT_R8) {
      EXPECT_EQ(v.dblVal, expected[k].number);
    } else if (v.vt == VT_BOOL) {
      EXPECT_EQ(v.boolVal, VARIANT_TRUE);
    } else if (expected[k].text) {
      EXPECT_EQ(Text(v), expected[k].text);
    }
  }
  // Collected from the full call list, because Recorded would give only the last of the three.
  std::vector<LONG> sequence;
  for (const Call& c : m_external.calls)
    if (c.name == L"Record" && Text(c.args[0]) == L"seq") sequence.push_back(c.args[1].lVal);
  EXPECT_EQ(sequence, (std::vector<LONG>{1, 2, 3}));
}

TEST_F(GtkBrowserTest, PromiseSettlesWithResultAndFailuresReject) {
  RunCase(L"promise");
  const Call* promise = m_external.Recorded(L"promise");
  ASSERT_NE(promise, nullptr);
  EXPECT_EQ(Text(promise->args[1]), L"[\"abc\",41.5,\"rejected\",\"rejected\"]");
  EXPECT_EQ(m_external.Find(L"NoSuchMethod"), nullptr) << "a failed lookup invokes nothing";
}

TEST_F(GtkBrowserTest, EotOnlyFaceRenders) {
  RunCase(L"fonts");
  const Call* widths = m_external.Recorded(L"widths");
  ASSERT_NE(widths, nullptr);
  const LONG probe = widths->args[1].lVal, plain = widths->args[2].lVal;
  // Four glyphs three ems wide at 20px: 240px; the fallback is far narrower.
  EXPECT_EQ(probe, 240) << "fallback width " << plain;
  // Keeps the probe's 240 meaningful: the same text in the fallback face must stay under half of
  // it.
  EXPECT_LT(plain, 120);
}

TEST_F(GtkBrowserTest, ResServesOnlyThisModulesResources) {
  // The page itself, its script and its font were found by names in other
  // letter cases; a missing name and another module's address fail.
  RunCase(L"resources");
  const Call* images = m_external.Recorded(L"images");
  ASSERT_NE(images, nullptr);
  // Element 0 is the tag, so the two outcomes are at 1 and 2.
  EXPECT_EQ(Text(images->args[1]), L"error");
  EXPECT_EQ(Text(images->args[2]), L"error");
}

// An ended web process is reported and the page loaded once more; when the
// second one ends too, the window's run is asked to end.
TEST_F(GtkBrowserTest, WebProcessEndReloadsOnceThenEndsTheRun) {
  ::testing::internal::CaptureStderr();
  // The process must be found before it is killed, so that its id can be compared with that of its
  // successor.
  const std::vector<pid_t> first = WebProcessIds();
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(kill(first[0], SIGKILL), 0);
  // SetUp has already waited for the first "shown", so a count of 2 means that the page ran again.
  ASSERT_TRUE(PumpUntil([&] { return CountRecorded(L"shown") == 2; })) << "the page came back";
  const std::vector<pid_t> second = WebProcessIds();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_NE(second[0], first[0]);
  // The first loss must be made good without asking the window to close.
  EXPECT_FALSE(ClosePosted());

  ASSERT_EQ(kill(second[0], SIGKILL), 0);
  EXPECT_TRUE(PumpUntil([&] { return ClosePosted(); }));
  // Still two after the second loss, so there was no third load.
  EXPECT_EQ(CountRecorded(L"shown"), 2u);
  const std::string reports = ::testing::internal::GetCapturedStderr();
  size_t ended = 0;
  // Each search starts one character past the last hit, so every report is counted once.
  for (size_t at = reports.find("web process ended"); at != std::string::npos;
       at = reports.find("web process ended", at + 1))
    ++ended;
  EXPECT_EQ(ended, 2u) << reports;
  EXPECT_NE(reports.find("cannot be shown"), std::string::npos) << reports;
}

// A control whose page does not load reports it and ends its window's run:
// a name the module lacks, another module's page.
TEST_F(GtkBrowserTest, PageThatCannotLoadIsReportedAndEndsTheRun) {
  wchar_t module[MAX_PATH];
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  const std::wstring urls[] = {std::wstring(L"res://") + module + L"/MISSING.HTML",
                               L"res:///usr/bin/env/index.html"};
  for (const std::wstring& url : urls) {
    // Without this, the WM_CLOSE from the first address would satisfy the wait for the second.
    m_queued.clear();
    ::testing::internal::CaptureStderr();
    HWND other = CreateWindowExW(0, L"AtlAxWin140", L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100,
                                 m_window, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    ATL::CAxWindow host(other);
    // Creating the control succeeds even though the page cannot load. The failure shows only
    // later, in the report and in the WM_CLOSE posted to the parent window.
    ASSERT_EQ(host.CreateControlEx(url.c_str()), S_OK);
    EXPECT_TRUE(PumpUntil([&] { return ClosePosted(); })) << platform::WideToUtf8(url);
    const std::string reports = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(reports.find(platform::WideToUtf8(url)), std::string::npos) << reports;
    EXPECT_NE(reports.find("cannot be shown"), std::string::npos) << reports;
    DestroyWindow(other);
  }
}

TEST_F(GtkBrowserTest, KeyPressQueuesKeyDownWithVirtualKey) {
  gtk_window_present(GTK_WINDOW(Native()->outer.get()));
  // --sync makes xdotool wait for the focus change, so the key does not go to whichever window had
  // the focus before.
  RunCommand("xdotool windowfocus --sync " + std::to_string(Xid()) + " key Escape");
  const auto keyDown = [&]() -> const MSG* {
    for (const MSG& m : m_queued)
      if (m.message == WM_KEYDOWN) return &m;
    return nullptr;
  };
  ASSERT_TRUE(PumpUntil([&] { return keyDown() != nullptr; }));
  EXPECT_EQ(keyDown()->wParam, static_cast<WPARAM>(VK_ESCAPE));
  EXPECT_EQ(keyDown()->hwnd, m_host) << "queued for the window with the focus";

  RunCommand("xdotool key alt+k");
  // The virtual-key code of a letter is its capital, so alt+k is looked for as 'K'. The Alt key's
  // own message has another code and is passed over.
  const auto sysKeyDown = [&]() -> const MSG* {
    for (const MSG& m : m_queued)
      if (m.message == WM_SYSKEYDOWN && m.wParam == 'K') return &m;
    return nullptr;
  };
  ASSERT_TRUE(PumpUntil([&] { return sysKeyDown() != nullptr; })) << "keys held with Alt";
  // Bit 29 of lParam is the context code, set when Alt is down during the key press.
  EXPECT_NE(sysKeyDown()->lParam & (1 << 29), 0);
}

TEST_F(GtkBrowserTest, MaximiseIsAllowedForTheRequestAndRestores) {
  // The rectangle Show gave the window: right is 569 + 782 = 1351 and bottom is 424 + 232 = 656.
  const RECT normal = {569, 424, 569 + 782, 424 + 232};
  const RECT screen = {0, 0, 1920, 1080};
  gtk_display::XWindowView x;
  // What X shows once the window manager has answered; the deadline only
  // bounds a wrong answer.
  const auto settlesAt = [&](bool maximized, const RECT& outer) {
    // Reads X afresh on each try, as the window manager answers in its own time. `x` keeps the
    // last reading for the failure text and the later check.
    return WaitForGtk([&] {
      x = gtk_display::ReadXWindow(Xid());
      return x.maximized == maximized && x.outer == outer;
    });
  };

  ShowWindow(m_window, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(IsZoomed(m_window));
  // Checked before any waiting: the record must hold the new size when ShowWindow returns,
  // whatever X shows by then.
  EXPECT_EQ(WindowRect(), screen) << "the caller sees the maximised size";
  EXPECT_TRUE(settlesAt(true, screen)) << x.outer << " maximised " << x.maximized;
  // Afterwards the hints offer moving and closing only, as before.
  EXPECT_FALSE(x.hasResizeFunction);
  const std::string hints = RunCommand("xprop -id " + std::to_string(Xid()) + " _MOTIF_WM_HINTS");
  EXPECT_NE(hints.find("= 0x3, 0x24,"), std::string::npos) << hints;  // MOVE | CLOSE

  ShowWindow(m_window, SW_SHOWNORMAL);
  EXPECT_FALSE(IsZoomed(m_window));
  EXPECT_EQ(WindowRect(), normal);
  EXPECT_TRUE(settlesAt(false, normal)) << x.outer << " maximised " << x.maximized;
  // Looked at again because events handled during the wait can write the record's rectangle too.
  EXPECT_EQ(WindowRect(), normal) << "the record follows what X shows";
}

TEST_F(GtkBrowserTest, ResizeByAnotherClientSendsWmSizing) {
  RunCommand("xdotool windowsize " + std::to_string(Xid()) + " 600 300");
  // WM_SIZING is sent and not posted, so it is looked for in g_log instead of m_queued.
  ASSERT_TRUE(PumpUntil([] {
    for (const MSG& m : g_log.messages)
      if (m.message == WM_SIZING) return true;
    return false;
  }));
  RECT rect;
  GetWindowRect(m_window, &rect);
  const platform::FrameExtents f = Native()->frame;
  // xdotool sets the size of the client window, while GetWindowRect gives the outer one, so the
  // frame makes up the difference.
  EXPECT_EQ(rect.right - rect.left, 600 + f.left + f.right);
  EXPECT_EQ(rect.bottom - rect.top, 300 + f.top + f.bottom);
}

TEST_F(GtkBrowserTest, BurstOfCallsWaitingForThePageAllSettleInOrder) {
  // Each Close from the page calls back into the page at once, so further calls can arrive while
  // this one still runs.
  m_external.close = [&] {
    VARIANT answer;
    VariantInit(&answer);
    CallPage(L"DisplayCloseModal", {}, &answer);
    VariantClear(&answer);
  };
  // Ten thousand calls need more than the default limit of 15000 ms allows for.
  RunCase(L"burst", 50000);
  const Call* burst = m_external.Recorded(L"burst");
  ASSERT_NE(burst, nullptr);
  EXPECT_EQ(burst->args.at(1).lVal, 10000) << "calls fulfilled";
  EXPECT_EQ(Text(burst->args.at(2)), L"in order");
  // Each close request reached the page once, in the order of the calls.
  std::vector<LONG> closes;
  for (const Call& c : m_external.calls)
    if (c.name == L"Record" && Text(c.args[0]) == L"close") closes.push_back(c.args[1].lVal);
  ASSERT_EQ(closes.size(), 10000u);
  // The page numbers its close requests from 1, so entry 0 must hold 1 and entry 9999 must hold
  // 10000. A lost, repeated or swapped one breaks the match at that index.
  for (size_t k = 0; k < closes.size(); ++k) ASSERT_EQ(closes[k], static_cast<LONG>(k + 1)) << k;
  // The page's own calls still ran inside the host's call of the page, up to
  // a bound.
  EXPECT_GE(m_external.maxDepth, 2);
  // Keeps the nesting from growing with the length of the burst, which would use up the stack.
  EXPECT_LE(m_external.maxDepth, 64);
  std::printf("burst of 10000: %ld ms in the page, nesting depth %d\n",
              static_cast<long>(burst->args.at(3).lVal), m_external.maxDepth);
}

TEST_F(GtkBrowserTest, TextsCrossUnitForUnit) {
  RunCase(L"text");
  const Call* text = m_external.Recorded(L"text");
  ASSERT_NE(text, nullptr);
  // In order: an unpaired high surrogate between letters, an embedded null, a lone low surrogate,
  // a valid pair followed by an accented letter, and an empty string. The explicit length 3 keeps
  // the text from ending at the null.
  const std::wstring expected[] = {std::wstring(L"L") + wchar_t(0xD800) + L"R",
                                   std::wstring(L"a\0b", 3), std::wstring(1, wchar_t(0xDC00)),
                                   std::wstring{wchar_t(0xDBFF), wchar_t(0xDFFF), wchar_t(0xE9)}, L""};
  ASSERT_EQ(text->args.size(), 1 + std::size(expected));
  for (size_t k = 0; k < std::size(expected); ++k) {
    // Needed for the empty string above all, as Text gives an empty result for values that are not
    // strings too.
    EXPECT_EQ(text->args[k + 1].vt, VT_BSTR) << k;
    EXPECT_EQ(Text(text->args[k + 1]), expected[k]) << k;
  }
  EXPECT_EQ(Text(m_external.Recorded(L"echo")->args.at(1)), L"same");
  EXPECT_EQ(Text(m_external.Recorded(L"wrongName")->args.at(1)), L"rejected");
  EXPECT_EQ(m_external.Recorded(L"wrong name"), nullptr) << "a name with a lone surrogate is another name";
  // The title: the unpaired unit is the one character the host cannot
  // carry (U+FFFD), with the text after it kept.
  EXPECT_EQ(RunCommand("xdotool getwindowname " + std::to_string(Xid())), "L\xEF\xBF\xBDR\n");
}

TEST_F(GtkBrowserTest, ArgumentsWithoutValueAreAbsentAndLongListsRefused) {
  RunCase(L"odd");
  const Call* odd = m_external.Recorded(L"odd");
  ASSERT_NE(odd, nullptr) << "the call settled";
  // The first entry is the tag. The VT_I4 between the empty ones shows that a missing value keeps
  // its place and does not shift those after it.
  const VARTYPE expected[] = {VT_BSTR, VT_EMPTY, VT_EMPTY, VT_I4, VT_EMPTY, VT_EMPTY, VT_EMPTY};
  ASSERT_EQ(odd->args.size(), std::size(expected));
  for (size_t k = 0; k < std::size(expected); ++k) EXPECT_EQ(odd->args[k].vt, expected[k]) << k;
  const Call* lists = m_external.Recorded(L"lists");
  ASSERT_NE(lists, nullptr);
  EXPECT_EQ(Text(lists->args.at(1)), L"resolved");
  EXPECT_EQ(Text(lists->args.at(2)), L"rejected");
  EXPECT_EQ(Text(lists->args.at(3)), L"unreachable") << "the channel, past external";
  ASSERT_NE(m_external.Recorded(L"most"), nullptr);
  // The tag counts towards the 256 arguments.
  EXPECT_EQ(m_external.Recorded(L"most")->args.size(), 256u);
  // A list that is refused must not arrive cut short either, so no record of it may exist.
  EXPECT_EQ(m_external.Recorded(L"tooMany"), nullptr);
  std::printf("a sparse list of 10000000 past external: %ld ms\n", static_cast<long>(lists->args.at(4).lVal));
}

TEST_F(GtkBrowserTest, OnlyTheTopFrameReachesTheHost) {
  RunCase(L"frames");
  const Call* frames = m_external.Recorded(L"frames");
  ASSERT_NE(frames, nullptr);
  // The channel is in a world of its own: no page script sees it.
  EXPECT_EQ(Text(frames->args.at(1)), L"unreachable") << "about:blank frame";
  EXPECT_EQ(Text(frames->args.at(2)), L"unreachable") << "sandboxed frame";
  EXPECT_EQ(Text(frames->args.at(3)), L"unreachable") << "the top frame past external";
  EXPECT_EQ(Text(frames->args.at(4)), L"nothing") << "the page asking for the shared node";
  // The page's own account is not enough: these tags would be on record if a call from one of the
  // frames had reached the host after all.
  for (const wchar_t* tag : {L"fromBlank", L"fromSandbox", L"fromTop"})
    EXPECT_EQ(m_external.Recorded(tag), nullptr) << tag;
}

}  // namespace
