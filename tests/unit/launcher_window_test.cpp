// VeltroLauncherDlg: its page, its method Foo (both directions of the page
// protocol in one call), and what its modal run returns after the page's
// launch or quit.
#include "launcher_test_support.h"

namespace launcher_test {
namespace {

using LauncherWindow = LauncherTest;

TEST_F(LauncherWindow, FooIsTheMethodAfterTheHostsTwelve) {
  hl::Browser& page = OpenPage();
  std::wstring name = L"Foo";
  LPOLESTR names[] = {name.data()};
  DISPID id = 0;
  EXPECT_EQ(page.External()->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
  EXPECT_EQ(id, 100012);
  EXPECT_TRUE(page.NavigatedUrl().size() >= 11 &&
              page.NavigatedUrl().compare(page.NavigatedUrl().size() - 11, 11, L"/index.html") == 0)
      << "page: " << std::string(page.NavigatedUrl().begin(), page.NavigatedUrl().end());
}

TEST_F(LauncherWindow, FooRunsTestScriptThenAnswersOk) {
  struct Case {
    const char* label;
    bool pageHasTestScript;
    bool wantsResult;
    size_t argumentCount;
    HRESULT status;
  };
  const Case cases[] = {
      {"page with TestScript, result wanted", true, true, 0, S_OK},
      {"page without TestScript", false, true, 2, S_OK},
      {"no result variant", true, false, 1, S_OK},
      {"256 arguments", true, true, 256, S_OK},
      {"257 arguments are refused before Foo runs", true, true, 257, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TearDown();
    SetUp();
    VARIANT result;
    VariantInit(&result);
    int testScriptCalls = 0;
    if (c.pageHasTestScript) {
      hl::DefinePageFunction(L"TestScript", [&](DISPPARAMS* params, VARIANT* scriptResult) {
        ++testScriptCalls;
        EXPECT_EQ(params->cArgs, 0u);
        EXPECT_EQ(params->cNamedArgs, 0u);
        EXPECT_EQ(result.vt, VT_EMPTY);  // runs before the answer comes back
        // Whatever it returns is the host's to release (a leak shows under
        // the sanitizers).
        if (scriptResult != nullptr) {
          EXPECT_EQ(scriptResult->vt, VT_EMPTY);
          scriptResult->vt = VT_BSTR;
          scriptResult->bstrVal = SysAllocString(L"unread");
        }
        return S_OK;
      });
    }
    hl::Browser& page = OpenPage();
    const std::vector<hl::ScriptValue> args(c.argumentCount, hl::ScriptValue(std::wstring(L"x")));

    EXPECT_EQ(page.CallExternal(L"Foo", args, c.wantsResult ? &result : nullptr), c.status);

    const bool ran = c.status == S_OK;
    EXPECT_EQ(testScriptCalls, ran && c.pageHasTestScript ? 1 : 0);
    if (ran && c.wantsResult) {
      ASSERT_EQ(result.vt, VT_BSTR);
      EXPECT_EQ(std::wstring(result.bstrVal), L"ok");
    } else {
      EXPECT_EQ(result.vt, VT_EMPTY);
    }
    VariantClear(&result);
    EXPECT_TRUE(Records().empty());
    EXPECT_EQ(TakeQuitCode(), std::nullopt);
  }
}

TEST_F(LauncherWindow, ModalRunReturnsTheCodeOfThePagesAction) {
  struct Case {
    const wchar_t* action;
    int code;
  };
  const Case cases[] = {{L"LaunchVeltro", -1}, {L"Quit", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action, c.action + wcslen(c.action)));
    TearDown();
    SetUp();
    InstallStandIn(HostPath(L"C:\\Quarnel\\Quarnel.exe"));
    // The page acts on the loop's first wait; what it posted is looked at
    // there, since a loop that nothing can reach also ends with -1.
    std::optional<int> posted;
    bool acted = false;
    hl::SetWaitHook([&] {
      if (acted) return;
      acted = true;
      hl::LastBrowser()->CallExternal(c.action);
      MSG quit = {};
      if (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) {
        posted = static_cast<int>(static_cast<intptr_t>(quit.wParam));
      }
    });
    dialog_ = std::make_unique<TestLauncherDlg>();
    EXPECT_EQ(dialog_->DoModal(), c.code);
    EXPECT_EQ(posted, c.code);
    EXPECT_EQ(dialog_->m_hWnd, nullptr);
    EXPECT_EQ(hl::WaitCount(), 1);
    if (c.code == -1) {
      EXPECT_EQ(WaitForRuns(HostPath(L"C:\\Quarnel\\Quarnel.exe"), 1).size(), 1u);
    }
  }
}

}  // namespace
}  // namespace launcher_test
