// The launcher's only window: an HtmlControl on the embedded page
// "index.html", with one page-callable method of its own.
#pragma once

#include "HtmlControl.h"

class VeltroLauncherDlg : public HtmlControl {
 public:
  VeltroLauncherDlg();

  // String form: runs the page's "TestScript" (if any) and answers "ok", so a
  // page can exercise both directions of the page protocol with one call.
  const char* Foo(int argc, char** argv);
};
