/*
 * The constructor registers Foo, whose call back into the page ignores TestScript's result.
 */
#include "VeltroLauncherDlg.h"

VeltroLauncherDlg::VeltroLauncherDlg() : HtmlControl(L"index.html") {
  RegisterMethod(L"Foo", &VeltroLauncherDlg::Foo, true);
}

const char* VeltroLauncherDlg::Foo(int, char**) {
  CallPageFunctionIgnoringResult(L"TestScript");
  return "ok";
}
