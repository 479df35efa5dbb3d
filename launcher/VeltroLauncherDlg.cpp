#include "VeltroLauncherDlg.h"

VeltroLauncherDlg::VeltroLauncherDlg() : HtmlControl(L"index.html") {
  RegisterMethod(L"Foo", &VeltroLauncherDlg::Foo, true);
}

const char* VeltroLauncherDlg::Foo(int, char**) {
  DISPPARAMS noArguments = {nullptr, nullptr, 0, 0};
  VARIANT result;
  VariantInit(&result);
  CallJScript(L"TestScript", &noArguments, &result);  // the page may lack it
  VariantClear(&result);
  return "ok";
}
