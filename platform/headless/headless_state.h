// Private to platform/headless: the state the test API reads and sets.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "headless.h"

namespace platform::headless::detail {

struct State {
  LONG desktopWidth = kDefaultDesktopWidth;
  LONG desktopHeight = kDefaultDesktopHeight;
  POINT cursor = {0, 0};
  bool creationFails = false;
  bool browserCreationFails = false;
  // Shared, so that a hook that replaces itself keeps running to its end.
  std::shared_ptr<std::function<void()>> waitHook;
  int waitCount = 0;
  std::shared_ptr<std::function<void()>> stateChangeHook;
  std::vector<DragRequest> drags;
  HWND foreground = nullptr;
  std::map<HWND, RECT> normalRects;  // the rectangle a maximised window restores to
  // Page functions by name; a function's dispatch identifier is its index + 1.
  std::vector<std::pair<std::wstring, PageFunction>> pageFunctions;
};

State& TheState();

// Releases every browser kept for the test.
void ForgetBrowsers();

}  // namespace platform::headless::detail
