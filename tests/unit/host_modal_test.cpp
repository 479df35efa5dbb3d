// The modal run: what ends the loop, what it returns, keys offered to the
// browser, and the parent's enabling. The wait hook stands in for the page
// and the user while the loop waits.
#include "host_test_support.h"

namespace {

// Runs DoModal on a control kept in the fixture while a wait hook plays the page and the user.
// OnFirstWait has to come before RunModal, because the loop runs inside DoModal and nothing else
// can act until it returns.
class HostModal : public HostTest {
 protected:
  // Runs `step` once, on the loop's first wait.
  void OnFirstWait(std::function<void()> step) {
    // `done` lives in the closure, hence `mutable`, and is set before the step runs, so a wait
    // caused by the step itself cannot run it again.
    hl::SetWaitHook([step, done = false]() mutable {
      if (done) return;
      done = true;
      step();
    });
  }

  int RunModal(HWND parent = nullptr) {
    // Replaces the control of the last run. Steps must therefore read `control` when they run, not
    // when they are defined; it stays set after the run so that m_hWnd can be checked.
    control = std::make_unique<TestHtmlControl>();
    return control->DoModal(parent);
  }
};

TEST_F(HostModal, ReturnsTheQuitCodeAndDestroysTheWindow) {
  for (int code : {0, -1, 7}) {
    // Starts false so that a step that never ran is noticed. For code -1 this matters most, since
    // DoModal also returns -1 when no message can arrive.
    bool wasVisible = false;
    OnFirstWait([&] {
      // The page shows its window, then quits.
      hl::LastBrowser()->CallExternal(L"Show", {782, 232});
      wasVisible = IsWindowVisible(control->m_hWnd);
      PostQuitMessage(code);
    });
    EXPECT_EQ(RunModal(), code);
    EXPECT_TRUE(wasVisible);
    EXPECT_EQ(control->m_hWnd, nullptr);
    EXPECT_TRUE(hl::LastBrowser()->Closed());
    EXPECT_EQ(hl::OleInitializeCount(), 0);
  }
}

TEST_F(HostModal, PageQuitEndsTheRunWithZero) {
  OnFirstWait([] { hl::LastBrowser()->CallExternal(L"Quit"); });
  EXPECT_EQ(RunModal(), 0);
}

TEST_F(HostModal, MessagesPostedBeforeTheQuitAreHandledFirst) {
  OnFirstWait([&] {
    hl::LastBrowser()->CallExternal(L"DragWindow");
    // The quit keeps its place in the queue: the caption press before it gives one drag request,
    // the HTLEFT press behind it gives none.
    PostQuitMessage(3);
    // After the quit: never dispatched.
    PostMessageW(control->m_hWnd, WM_NCLBUTTONDOWN, HTLEFT, 0);
  });
  EXPECT_EQ(RunModal(), 3);
  ASSERT_EQ(hl::DragRequests().size(), 1u);
  EXPECT_EQ(hl::DragRequests()[0].hitTest, HTCAPTION);
}

TEST_F(HostModal, PostedCloseEndsTheLoopWithItsWParamUndispatched) {
  int closeRequests = 0;
  hl::DefinePageFunction(L"DisplayCloseModal", [&](DISPPARAMS*, VARIANT*) {
    ++closeRequests;
    return S_OK;
  });
  for (bool toHostChild : {false, true}) {
    OnFirstWait([&] {
      HWND target = toHostChild ? static_cast<HWND>(control->m_browserHost) : control->m_hWnd;
      // A posted close is caught by the loop wherever it is addressed, and its wParam becomes the
      // result. A handler in the window would have asked the page, so a zero count shows it was
      // not dispatched.
      PostMessageW(target, WM_CLOSE, 42, 0);
    });
    EXPECT_EQ(RunModal(), 42);
    EXPECT_EQ(closeRequests, 0);
    EXPECT_EQ(control->m_hWnd, nullptr);
  }
}

TEST_F(HostModal, KeysAreOfferedToTheBrowserBeforeDispatch) {
  struct Case {
    const char* label;
    bool toHostChild;
    UINT message;
    size_t offers;
  };
  // A key for the window is offered by the loop and again when the window receives it, making 2. A
  // key for the host child never reaches the window's own handler, so only the loop's offer is
  // left.
  const Case cases[] = {
      {"window itself: sent, then dispatched", false, WM_KEYDOWN, 2},
      {"host child: sent only", true, WM_KEYDOWN, 1},
      {"Alt keys are not offered", false, WM_SYSKEYDOWN, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    OnFirstWait([&] {
      HWND target = c.toHostChild ? static_cast<HWND>(control->m_browserHost) : control->m_hWnd;
      PostMessageW(target, c.message, VK_ESCAPE, 0x10001);
      PostQuitMessage(0);
    });
    EXPECT_EQ(RunModal(), 0);
    const std::vector<MSG>& offers = hl::LastBrowser()->Accelerators();
    // The counts are per run: 2, then 1, then 0 could not hold if offers piled up from one run to
    // the next.
    ASSERT_EQ(offers.size(), c.offers);
    for (const MSG& m : offers) {
      EXPECT_NE(m.hwnd, nullptr);
      EXPECT_EQ(m.message, static_cast<UINT>(WM_KEYDOWN));
      EXPECT_EQ(m.wParam, static_cast<WPARAM>(VK_ESCAPE));
      EXPECT_EQ(m.lParam, 0x10001);
      EXPECT_EQ(m.time, 0u);
    }
  }
}

TEST_F(HostModal, ReturnsAtOnceWhenNothingCanArrive) {
  // No window (no display): no wait at all.
  hl::SetWindowCreationFails(true);
  EXPECT_EQ(RunModal(), -1);
  EXPECT_EQ(hl::WaitCount(), 0);
  hl::SetWindowCreationFails(false);
  // A window but a queue that nothing can fill: the loop ends, no hang.
  EXPECT_EQ(RunModal(), -1);
  // Counted since SetUp over both runs, so the single wait belongs to the second one.
  EXPECT_EQ(hl::WaitCount(), 1);
  EXPECT_EQ(control->m_hWnd, nullptr);
}

TEST_F(HostModal, ParentIsDisabledForTheRunUnlessAlreadyDisabled) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = L"HostModalParent";
  // Registered once, outside the loop, because a class name can be registered only once.
  RegisterClassExW(&wc);
  for (bool startsEnabled : {true, false}) {
    HWND parent = CreateWindowExW(0, L"HostModalParent", L"", WS_POPUP, 0, 0, 10, 10, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    EnableWindow(parent, startsEnabled);
    // Starts true so that the check after the run fails if the step was never called.
    bool enabledDuringRun = true;
    OnFirstWait([&] {
      enabledDuringRun = IsWindowEnabled(parent);
      PostQuitMessage(0);
    });
    EXPECT_EQ(RunModal(parent), 0);
    EXPECT_FALSE(enabledDuringRun);
    // A parent that was disabled before must stay disabled; the run gives back only what it took
    // away. The comparison with FALSE turns the BOOL into a bool.
    EXPECT_EQ(IsWindowEnabled(parent) != FALSE, startsEnabled);
    EXPECT_EQ(hl::ForegroundWindow(), parent);
    DestroyWindow(parent);
  }
}

}  // namespace
